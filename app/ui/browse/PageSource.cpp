/*
 * Turns the inputs QML sets into one item source, rebuilt from scratch whenever any input changes
 * after componentComplete. Category and All pages become PagedItems read from the store. Continue
 * and Favorites become a ListSource fed by a user-list watch, and Continue also follows the
 * watched shares. release cancels the watches and disposes the old source before each rebuild and
 * in the destructor.
 */
#include "PageSource.h"

#include "BrowseLog.h"
#include "ItemKey.h"
#include "Store.h"
#include "UserListStore.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace koru42 {

PageSource::PageSource(QObject* parent) : QObject(parent) {}

Store* PageSource::store() const {
    return store_;
}

UserListStore* PageSource::userLists() const {
    return userLists_;
}

PageSource::~PageSource() {
    // Cancels both watches and disposes the source while the object is still whole.
    release();
}

void PageSource::setStore(Store* store) {
    if (store_ == store)
        return;
    store_ = store;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::setUserLists(UserListStore* userLists) {
    if (userLists_ == userLists)
        return;
    userLists_ = userLists;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::setList(List list) {
    if (list_ == list)
        return;
    list_ = list;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::setCategoryId(qint64 id) {
    if (categoryId_ == id)
        return;
    categoryId_ = id;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::setSort(SortMode sort) {
    if (sort_ == sort)
        return;
    sort_ = sort;
    Q_EMIT inputsChanged();
    rebuild();
}

void PageSource::componentComplete() {
    complete_ = true;
    rebuild();
}

void PageSource::release() {
    watch_.cancel();
    sharesWatch_.cancel();
    // Cleared and signalled only when non-empty, so switching between other pages emits nothing.
    if (!watchedShares_.isEmpty()) {
        watchedShares_.clear();
        Q_EMIT watchedSharesChanged();
    }
    if (!source_)
        return;
    if (auto* paged = qobject_cast<PagedItems*>(source_))
        paged->dispose();
    // Views may still hold it until they see the new one.
    source_->deleteLater();
    source_ = nullptr;
}

void PageSource::rebuild() {
    // Before componentComplete the setters only store their values, so QML may set the inputs in
    // any order and a single source is built.
    if (!complete_)
        return;
    release();
    const auto kind = mediaKindFromName(kind_);
    // Without both stores or with an unknown kind, source stays null, and sourceChanged still
    // tells views the old one is gone.
    if (store_ && userLists_ && kind) {
        switch (list_) {
        case Category:
        case All: {
            // The All page passes no category, so categoryId_ is ignored for it.
            const std::optional<qint64> category =
                list_ == Category ? std::optional<qint64>(categoryId_) : std::nullopt;
            auto* paged = new PagedItems(*store_, *kind, category, sort_, this);
            source_ = paged;
            paged->init();
            break;
        }
        case Continue:
        case Favorites: {
            auto* listed = new ListSource(this);
            source_ = listed;
            // Captures the list rather than this; the list is also passed as the watch's context.
            auto onItems = [listed](QList<MediaItem> items) { listed->setItems(std::move(items)); };
            watch_ = list_ == Continue ? userLists_->watchContinue(*kind, listed, onItems)
                                       : userLists_->watchFavorites(*kind, listed, onItems);
            if (list_ == Continue)
                sharesWatch_ = userLists_->watchWatchedShares(
                    *kind, listed, [this](const QHash<QString, double>& shares) {
                        QVariantMap map;
                        // Copies the key-to-share hash into a QVariantMap so QML can look up
                        // shares by item key.
                        for (auto it = shares.begin(); it != shares.end(); ++it)
                            map.insert(it.key(), it.value());
                        watchedShares_ = map;
                        Q_EMIT watchedSharesChanged();
                    });
            break;
        }
        }
    }
    Q_EMIT sourceChanged();
}

QVariantMap PageSource::liveContext(int index) const {
    // Without a source or a known count the count is taken as 1, and max keeps it at least 1 even
    // for an empty list.
    const int count = source_ ? source_->count().value_or(1) : 1;
    return {
        {QStringLiteral("categoryId"), list_ == Category ? QVariant(categoryId_) : QVariant()},
        // The favourites are zapped in the user's own order.
        {QStringLiteral("sort"), int(list_ == Favorites ? SortMode::Provider : sort_)},
        {QStringLiteral("index"), index},
        {QStringLiteral("count"), std::max(1, count)},
        {QStringLiteral("favorites"), list_ == Favorites},
    };
}

void PageSource::moveFavorite(int from, int to) {
    auto* listed = qobject_cast<ListSource*>(source_);
    const auto kind = mediaKindFromName(kind_);
    // Only a favourites list whose items have arrived can be reordered.
    if (list_ != Favorites || !listed || !listed->items() || !kind)
        return;
    QList<MediaItem> items = *listed->items();
    if (from < 0 || from >= items.size())
        return;
    const MediaItem moved = items.takeAt(from);
    // Counts positions after the removal: moving 0 to 5 in a list of 3 leaves 2 items, so place
    // clamps to 2, the end.
    const int place = std::clamp(to, 0, int(items.size()));
    items.insert(place, moved);
    listed->setItems(std::move(items));
    // Started and not awaited; a failure is only logged.
    storeMove(*kind, moved, place);
}

void PageSource::removeFavorite(int index) {
    auto* listed = qobject_cast<ListSource*>(source_);
    if (list_ != Favorites || !listed)
        return;
    if (const auto item = listed->itemAt(index))
        storeRemove(favoriteKey(*item));
}

QCoro::Task<void> PageSource::storeMove(MediaKind kind, MediaItem item, int to) {
    // Copied to a guarded pointer because this object may be gone when the move finishes; the kind
    // and item are taken by value for the same reason.
    QPointer<UserListStore> userLists = userLists_;
    if (!userLists)
        co_return;
    try {
        auto moving = userLists->moveFavorite(kind, item, to);
        co_await moving;
    } catch (const std::exception& error) {
        // The list shows what the store lists next.
        qCDebug(lcBrowse).noquote() << "favourite not moved:" << error.what();
    }
}

QCoro::Task<void> PageSource::storeRemove(QString key) {
    QPointer<UserListStore> userLists = userLists_;
    if (!userLists)
        co_return;
    try {
        auto removing = userLists->removeFavoriteKey(key);
        co_await removing;
    } catch (const std::exception& error) {
        qCDebug(lcBrowse).noquote() << "favourite not removed:" << error.what();
    }
}

} // namespace koru42
