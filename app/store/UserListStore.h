#pragma once

#include "Records.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// What the user keeps: favourites, watch history and playlists, run on the store's one worker (the
// statements are in UserLists.cpp).
class UserListStore : public QObject {
    Q_OBJECT
public:
    explicit UserListStore(Store& database) : database_(database) {}

    QCoro::Task<bool> toggleFavorite(const MediaItem& item);
    QCoro::Task<bool> isFavorite(const MediaItem& item);
    QCoro::Task<QList<MediaItem>> favoriteItems(MediaKind kind);
    // Nothing for `kind` lists every kind.
    StoreWatch watchFavorites(std::optional<MediaKind> kind, QObject* context,
                              std::function<void(QList<MediaItem>)> onItems);
    QCoro::Task<void> moveFavorite(MediaKind kind, const MediaItem& item, int newIndex);
    QCoro::Task<int> removeFavoriteKey(const QString& key);
    QCoro::Task<void> saveProgress(const QString& itemKey, qint64 positionMs,
                                   std::optional<qint64> durationMs, std::optional<qint64> episodeIndex);
    QCoro::Task<std::optional<HistoryEntry>> historyFor(const QString& itemKey);
    QCoro::Task<int> dropLapsedCatchupHistory(qint64 now);
    StoreWatch watchContinue(MediaKind kind, QObject* context, std::function<void(QList<MediaItem>)> onItems);
    // How far the user got in each continued entry with a known duration (0–1, by item key).
    StoreWatch watchWatchedShares(MediaKind kind, QObject* context,
                                  std::function<void(QHash<QString, double>)> onShares);
    QCoro::Task<bool> hasContinue(MediaKind kind);
    QCoro::Task<std::optional<Playlist>> playlistById(qint64 id);
    StoreWatch watchPlaylists(QObject* context, std::function<void(QList<Playlist>)> onPlaylists);
    QCoro::Task<int> deletePlaylist(qint64 id);
    // The same list as watchPlaylists delivers, read once.
    QCoro::Task<QList<Playlist>> userPlaylists();
    QCoro::Task<int> setPlaylistRemoteId(qint64 id, qint64 remoteId);

private:
    Store& database_;
};

} // namespace koru42
