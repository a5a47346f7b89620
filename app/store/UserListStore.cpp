/*
 * Gives the rest of the app favourites, watch history and playlist rows as coroutine tasks and
 * watches, each a thin wrapper around the matching ops function. Every method copies its arguments
 * into a lambda that takes the SqlConnection, so the caller's references need not outlive the
 * call. It then hands that lambda to the Store: run for a single result, transaction where several
 * statements must land together, and watch for a list passed to a callback tied to a context
 * object. The statements themselves run on the store's worker.
 */
#include "UserListStore.h"

#include "Store.h"
#include "UserLists.h"

namespace koru42 {

// The result is true when the item is a favourite afterwards, so calling this twice restores the
// earlier state.
QCoro::Task<bool> UserListStore::toggleFavorite(const MediaItem& item) {
    return database_.run([item](SqlConnection& c) { return ops::toggleFavorite(c, item); });
}

QCoro::Task<bool> UserListStore::isFavorite(const MediaItem& item) {
    return database_.run([item](SqlConnection& c) { return ops::isFavorite(c, item); });
}

// The kind converts to the optional parameter of ops::favoriteItems, so this always filters to one
// kind; watchFavorites can pass nothing to list every kind.
QCoro::Task<QList<MediaItem>> UserListStore::favoriteItems(MediaKind kind) {
    return database_.run([kind](SqlConnection& c) { return ops::favoriteItems(c, kind); });
}

StoreWatch UserListStore::watchFavorites(std::optional<MediaKind> kind, QObject* context,
                                         std::function<void(QList<MediaItem>)> onItems) {
    return database_.watch(
        context, [kind](SqlConnection& c) { return ops::favoriteItems(c, kind); }, std::move(onItems));
}

// The transaction makes the renumbering of the kind's positions seen whole or not at all; an item
// not among the listed favourites leaves the order as it was.
QCoro::Task<void> UserListStore::moveFavorite(MediaKind kind, const MediaItem& item, int newIndex) {
    return database_.transaction(
        [kind, item, newIndex](SqlConnection& c) { ops::moveFavorite(c, kind, item, newIndex); });
}

QCoro::Task<int> UserListStore::removeFavoriteKey(const QString& key) {
    return database_.run([key](SqlConnection& c) { return ops::removeFavoriteKey(c, key); });
}

QCoro::Task<void> UserListStore::saveProgress(const QString& itemKey, qint64 positionMs,
                                              std::optional<qint64> durationMs,
                                              std::optional<qint64> episodeIndex) {
    // A missing duration or episode index is written as null and replaces any earlier value.
    return database_.run([itemKey, positionMs, durationMs, episodeIndex](SqlConnection& c) {
        ops::saveProgress(c, itemKey, positionMs, durationMs, episodeIndex);
    });
}

QCoro::Task<std::optional<HistoryEntry>> UserListStore::historyFor(const QString& itemKey) {
    return database_.run([itemKey](SqlConnection& c) { return ops::historyFor(c, itemKey); });
}

QCoro::Task<int> UserListStore::dropLapsedCatchupHistory(qint64 now) {
    return database_.run([now](SqlConnection& c) { return ops::dropLapsedCatchupHistory(c, now); });
}

StoreWatch UserListStore::watchContinue(MediaKind kind, QObject* context,
                                        std::function<void(QList<MediaItem>)> onItems) {
    return database_.watch(
        context, [kind](SqlConnection& c) { return ops::continueItems(c, kind); }, std::move(onItems));
}

StoreWatch UserListStore::watchWatchedShares(MediaKind kind, QObject* context,
                                             std::function<void(QHash<QString, double>)> onShares) {
    return database_.watch(
        context, [kind](SqlConnection& c) { return ops::watchedShares(c, kind); }, std::move(onShares));
}

QCoro::Task<bool> UserListStore::hasContinue(MediaKind kind) {
    return database_.run([kind](SqlConnection& c) { return ops::hasContinue(c, kind); });
}

QCoro::Task<std::optional<Playlist>> UserListStore::playlistById(qint64 id) {
    return database_.run([id](SqlConnection& c) { return ops::playlistById(c, id); });
}

StoreWatch UserListStore::watchPlaylists(QObject* context, std::function<void(QList<Playlist>)> onPlaylists) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::userPlaylists(c); }, std::move(onPlaylists));
}

// This uses run rather than transaction because ops::deletePlaylist must run outside one: after
// the delete it drops the freed pages from the file.
QCoro::Task<int> UserListStore::deletePlaylist(qint64 id) {
    return database_.run([id](SqlConnection& c) { return ops::deletePlaylist(c, id); });
}

QCoro::Task<QList<Playlist>> UserListStore::userPlaylists() {
    return database_.run([](SqlConnection& c) { return ops::userPlaylists(c); });
}

QCoro::Task<int> UserListStore::setPlaylistRemoteId(qint64 id, qint64 remoteId) {
    return database_.run(
        [id, remoteId](SqlConnection& c) { return ops::setPlaylistRemoteId(c, id, remoteId); });
}

} // namespace koru42
