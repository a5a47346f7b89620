/*
 * Fills a `ListSource` it owns with the favourites of `kind_`. The store watch is set up once, at
 * component completion, so inputs changed afterwards are not applied. `liveContext` builds the map
 * that plays a live favourite within these favourites.
 */
#include "FavoriteChoices.h"

#include "MediaKind.h"
#include "UserListStore.h"
#include "ViewSettings.h"

namespace koru42 {

FavoriteChoices::FavoriteChoices(QObject* parent) : QObject(parent), source_(new ListSource(this)) {}

UserListStore* FavoriteChoices::userLists() const {
    return userLists_;
}

void FavoriteChoices::setUserLists(UserListStore* userLists) {
    if (userLists_ == userLists)
        return;
    userLists_ = userLists;
    Q_EMIT inputsChanged();
}

void FavoriteChoices::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT inputsChanged();
}

void FavoriteChoices::componentComplete() {
    if (!userLists_)
        return;
    // The callback captures the source, not this object. Keeping the watch in `watch_` ties its
    // lifetime to this object.
    ListSource* list = source_;
    watch_ = userLists_->watchFavorites(mediaKindFromName(kind_), list,
                                        [list](QList<MediaItem> items) { list->setItems(std::move(items)); });
}

// `count` is at least 1: a source not yet counted, or an empty one, gives 1, and seven favourites
// give 7.
QVariantMap FavoriteChoices::liveContext(int index) const {
    return {
        {QStringLiteral("categoryId"), QVariant()},
        {QStringLiteral("sort"), int(SortMode::Provider)},
        {QStringLiteral("index"), index},
        {QStringLiteral("count"), std::max(1, source_->count().value_or(1))},
        {QStringLiteral("favorites"), true},
    };
}

} // namespace koru42
