/*
 * A list model over one curation page. load reads the entries once (category names, or the
 * channels of one category or of all of them) into all_, and starts watches that feed hidden_ and
 * locked_. rebuildRows turns all_ into rows_, a list of indexes into all_: the identity list in
 * order mode, or the filtered and sorted one otherwise. Row accessors and data() go through
 * entryAt, which maps a row to its entry. User edits emit aboutToChange and hand keys to the store
 * through storeHidden or storeOrder. The rows are not changed locally, except for the immediate
 * move in order mode.
 */
#include "CurationList.h"

#include "ItemKey.h"
#include "SettingsLog.h"

#include <QDebug>

#include <exception>
#include <numeric>

namespace koru42 {

CurationList::CurationList(QObject* parent) : QAbstractListModel(parent) {}

void CurationList::setCatalog(CatalogStore* catalog) {
    if (catalog_ == catalog)
        return;
    catalog_ = catalog;
    Q_EMIT inputsChanged();
    if (complete_)
        load();
}

void CurationList::setCuration(CurationStore* curation) {
    if (curation_ == curation)
        return;
    curation_ = curation;
    Q_EMIT inputsChanged();
    if (complete_)
        load();
}

void CurationList::setEntries(Entries entries) {
    if (entries_ == entries)
        return;
    entries_ = entries;
    Q_EMIT inputsChanged();
}

void CurationList::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT inputsChanged();
}

void CurationList::setCategoryId(qint64 id) {
    if (categoryId_ == id)
        return;
    categoryId_ = id;
    Q_EMIT inputsChanged();
}

void CurationList::setOrderMode(bool on) {
    if (orderMode_ == on)
        return;
    orderMode_ = on;
    Q_EMIT orderModeChanged();
    rebuildRows();
}

void CurationList::setFilter(const QString& filter) {
    if (filter_ == filter)
        return;
    filter_ = filter;
    Q_EMIT filterChanged();
    if (!orderMode_)
        rebuildRows();
}

void CurationList::setSort(ListSort::Order sort) {
    if (sort_ == sort)
        return;
    sort_ = sort;
    Q_EMIT sortChanged();
    if (!orderMode_)
        rebuildRows();
}

void CurationList::componentComplete() {
    complete_ = true;
    load();
}

// The inputs are read once: a page stands for one kind or category.
QCoro::Task<void> CurationList::load() {
    // Nothing loads before a curation store is present. A categories page also needs a known kind
    // name and a catalog. Otherwise a later setter call retries, as long as started_ is still
    // false.
    if (started_ || !curation_)
        co_return;
    const auto kind = mediaKindFromName(kind_);
    if (entries_ == Categories && (!kind || !catalog_))
        co_return;
    // From here on load never runs again, even if it fails. The page then keeps its loading look.
    started_ = true;
    QPointer<CurationList> self(this);
    // The watches call back on this object. Their results replace hidden_ and locked_ wholesale
    // through setHidden and setLocked.
    auto onHidden = [this](QHash<QString, bool> hidden) { setHidden(std::move(hidden)); };
    auto onLocked = [this](QSet<QString> locked) { setLocked(std::move(locked)); };
    QList<Entry> loaded;
    try {
        if (entries_ == Categories) {
            watch_ = curation_->watchHiddenCategories(*kind, this, onHidden);
            lockWatch_ = curation_->watchLockedCategories(*kind, this, onLocked);
            auto reading = catalog_->allCategoryNames(*kind);
            const QStringList names = co_await reading;
            loaded.reserve(names.size());
            for (const QString& name : names)
                loaded.append({name, name, name.toLower()});
        } else {
            watch_ = curation_->watchHiddenChannels(this, onHidden);
            lockWatch_ = curation_->watchLockedEntries(this, onLocked);
            // A categoryId of 0 or below asks for the channels of all categories.
            const std::optional<qint64> category =
                categoryId_ > 0 ? std::optional<qint64>(categoryId_) : std::nullopt;
            auto reading = curation_->channelsForEditing(category);
            const QList<MediaItem> channels = co_await reading;
            loaded.reserve(channels.size());
            for (const MediaItem& channel : channels)
                loaded.append(
                    {channel.itemKey.value_or(QString()).isEmpty() ? favoriteKey(channel) : *channel.itemKey,
                     channel.name, channel.name.toLower()});
        }
    } catch (const std::exception& error) {
        // The page stays empty-handed (its loading look).
        qCDebug(lcSettings).noquote() << "curation list not loaded:" << error.what();
        co_return;
    }
    // If the model was destroyed during the read, nothing is published.
    if (!self)
        co_return;
    setEntryList(std::move(loaded));
    loaded_ = true;
    Q_EMIT loadedChanged();
}

void CurationList::setEntryList(QList<Entry> entries) {
    all_ = std::move(entries);
    rebuildRows();
}

void CurationList::setHidden(QHash<QString, bool> hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = std::move(hidden);
    // Any row's flag may have changed, so every row is refreshed. The empty check avoids building
    // index(-1).
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {HiddenRole, IsNewRole});
    // The visible count depends on hidden_, so it is recounted even though rows_ is unchanged.
    countVisible();
    Q_EMIT rowsChanged();
}

void CurationList::setLocked(QSet<QString> locked) {
    if (locked == locked_)
        return;
    locked_ = std::move(locked);
    if (!rows_.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(rows_.size()) - 1), {LockedRole});
}

void CurationList::rebuildRows() {
    // The index list is 0..n-1; for example, three entries give [0, 1, 2]. Filtering and sorting
    // copy only these ints, looking each name up in all_.
    QList<int> all(all_.size());
    std::iota(all.begin(), all.end(), 0);
    // Filtering or sorting can reorder or drop any row, so the whole model is reset rather than
    // patched.
    beginResetModel();
    if (orderMode_)
        rows_ = std::move(all);
    else
        rows_ = filterAndSort(
            all, [this](int i) -> const QString& { return all_.at(i).name; }, filter_, sort_);
    endResetModel();
    countVisible();
    Q_EMIT rowsChanged();
}

void CurationList::countVisible() {
    visibleCount_ = int(std::count_if(rows_.begin(), rows_.end(),
                                      [this](int i) { return !hidden_.contains(all_.at(i).key); }));
}

const CurationList::Entry* CurationList::entryAt(int row) const {
    // Rows outside 0..count-1 give null. Each accessor then answers empty or false.
    return row >= 0 && row < rows_.size() ? &all_.at(rows_.at(row)) : nullptr;
}

QString CurationList::nameAt(int row) const {
    const Entry* entry = entryAt(row);
    return entry ? entry->name : QString();
}

bool CurationList::hiddenAt(int row) const {
    const Entry* entry = entryAt(row);
    return entry && hidden_.contains(entry->key);
}

bool CurationList::lockedAt(int row) const {
    const Entry* entry = entryAt(row);
    return entry && locked_.contains(entry->key);
}

void CurationList::toggle(int row) {
    const Entry* entry = entryAt(row);
    if (!entry)
        return;
    // The new state is the opposite of the current one. hidden_ itself is left alone here, since
    // only setHidden updates it.
    const bool hide = !hidden_.contains(entry->key);
    Q_EMIT aboutToChange();
    storeHidden({entry->key}, hide);
}

void CurationList::setAllHidden(bool hidden) {
    // Only the listed rows count here. Under a filter, entries that are filtered out keep their
    // state.
    if (rows_.isEmpty())
        return;
    QStringList keys;
    keys.reserve(rows_.size());
    for (int i : std::as_const(rows_))
        keys.append(all_.at(i).key);
    Q_EMIT aboutToChange();
    storeHidden(keys, hidden);
}

void CurationList::move(int row, int to) {
    // Only order mode lists all_ unfiltered in stored order, so only there is a row also an index
    // into all_.
    if (!orderMode_ || row < 0 || row >= all_.size())
        return;
    const int place = std::clamp(to, 0, int(all_.size()) - 1);
    if (place != row) {
        // Qt's move names the row the moved one goes before, counted in the old list.
        beginMoveRows({}, row, row, {}, place > row ? place + 1 : place);
        // QList::move takes the final index, unlike beginMoveRows.
        all_.move(row, place);
        endMoveRows();
    }
    // The full key order is stored even when the clamped place equals the row.
    Q_EMIT aboutToChange();
    QStringList keys;
    keys.reserve(all_.size());
    for (const Entry& entry : std::as_const(all_))
        keys.append(entry.key);
    storeOrder(keys);
}

QCoro::Task<void> CurationList::storeHidden(QStringList keys, bool hidden) {
    // The store pointer is copied into a local QPointer. The store call then uses that local
    // rather than the member.
    QPointer<CurationStore> curation = curation_;
    const auto kind = mediaKindFromName(kind_);
    if (!curation)
        co_return;
    try {
        // On a categories page with an unknown kind name, nothing is stored.
        if (entries_ == Categories && kind) {
            auto storing = curation->setCategoriesHidden(*kind, keys, hidden);
            co_await storing;
        } else if (entries_ == Channels) {
            auto storing = curation->setChannelsHidden(keys, hidden);
            co_await storing;
        }
    } catch (const std::exception& error) {
        // The rows show what the store holds.
        qCDebug(lcSettings).noquote() << "hiding not stored:" << error.what();
    }
}

QCoro::Task<void> CurationList::storeOrder(QStringList keys) {
    QPointer<CurationStore> curation = curation_;
    const auto kind = mediaKindFromName(kind_);
    if (!curation)
        co_return;
    try {
        if (entries_ == Categories && kind) {
            auto storing = curation->setCategoryOrder(*kind, keys);
            co_await storing;
        } else if (entries_ == Channels) {
            const std::optional<qint64> category =
                categoryId_ > 0 ? std::optional<qint64>(categoryId_) : std::nullopt;
            auto storing = curation->setChannelOrder(category, keys);
            co_await storing;
        }
    } catch (const std::exception& error) {
        qCDebug(lcSettings).noquote() << "order not stored:" << error.what();
    }
}

int CurationList::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invalid root index has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant CurationList::data(const QModelIndex& index, int role) const {
    const Entry* entry = entryAt(index.row());
    if (!entry)
        return {};
    switch (role) {
    case NameRole:
        return entry->name;
    case KeyRole:
        return entry->key;
    case HiddenRole:
        return hidden_.contains(entry->key);
    case IsNewRole:
        // The value in hidden_ is the is-new flag, so a shown entry reads false.
        return hidden_.value(entry->key, false);
    case LockedRole:
        return locked_.contains(entry->key);
    default:
        return {};
    }
}

QHash<int, QByteArray> CurationList::roleNames() const {
    return {{NameRole, "name"},
            {KeyRole, "key"},
            {HiddenRole, "hidden"},
            {IsNewRole, "isNew"},
            {LockedRole, "locked"}};
}

} // namespace koru42
