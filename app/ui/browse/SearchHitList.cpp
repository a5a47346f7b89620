/*
 * Holds the hits handed over by setHits and serves them to QML through roles and get. Each set is
 * a full model reset, and count is signalled only when the number of hits differs.
 */
#include "SearchHitList.h"

#include "ItemKey.h"
#include "ItemSource.h"

namespace koru42 {

void SearchHitList::setHits(QList<SearchHit> hits) {
    // Compared before hits is moved from below.
    const bool countChanges = hits.size() != hits_.size();
    beginResetModel();
    hits_ = std::move(hits);
    endResetModel();
    if (countChanges)
        Q_EMIT countChanged();
}

QVariantMap SearchHitList::get(int index) const {
    if (index < 0 || index >= hits_.size())
        return {};
    return ItemSource::toVariantMap(hits_[index].item);
}

int SearchHitList::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(hits_.size());
}

QVariant SearchHitList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= hits_.size())
        return {};
    const SearchHit& hit = hits_[index.row()];
    switch (role) {
    case ItemRole:
        return ItemSource::toVariantMap(hit.item);
    case KindRole:
        return mediaKindName(hit.kind);
    case HiddenRole:
        return hit.hidden;
    case NameRole:
    // The display role shares the name so that plain delegates show it too.
    case Qt::DisplayRole:
        return hit.item.name;
    case LogoUrlRole:
        // An entry without a logo gives an invalid variant, which QML reads as undefined.
        return hit.item.logoUrl ? QVariant(*hit.item.logoUrl) : QVariant();
    case ItemKeyRole:
        return favoriteKey(hit.item);
    default:
        return {};
    }
}

QHash<int, QByteArray> SearchHitList::roleNames() const {
    return {{ItemRole, "item"}, {KindRole, "kind"},       {HiddenRole, "hidden"},
            {NameRole, "name"}, {LogoUrlRole, "logoUrl"}, {ItemKeyRole, "itemKey"}};
}

} // namespace koru42
