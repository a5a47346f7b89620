#pragma once

#include "Records.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace koru42 {

class SqlConnection;

// Favourites, watch history and the playlist rows as the worker runs them. Everything here refers to
// entries by item key, so it survives re-imports; lists join the keys with the current catalog.
namespace ops {

// True when the entry is a favourite afterwards; a new one goes last within its kind.
bool toggleFavorite(SqlConnection& c, const MediaItem& item);
bool isFavorite(SqlConnection& c, const MediaItem& item);
// Favourites present in the catalog, in the user's order; nothing for `kind` lists every kind.
QList<MediaItem> favoriteItems(SqlConnection& c, std::optional<MediaKind> kind);
// Moves one favourite to a 0-based place in its kind's list and renumbers that list from 1. The
// caller runs it inside a transaction so the renumbering is seen whole or not at all.
void moveFavorite(SqlConnection& c, MediaKind kind, const MediaItem& item, int newIndex);
int removeFavoriteKey(SqlConnection& c, const QString& key);

void saveProgress(SqlConnection& c, const QString& itemKey, qint64 positionMs,
                  std::optional<qint64> durationMs, std::optional<qint64> episodeIndex);
std::optional<HistoryEntry> historyFor(SqlConnection& c, const QString& itemKey);
// Drops the kept positions of past programmes that can no longer play: their channel is gone, has no
// archive any more, or its archive no longer reaches back to their start (judged at `now`, UTC
// seconds). Returns how many went.
int dropLapsedCatchupHistory(SqlConnection& c, qint64 now);
// Started but unfinished entries of one kind, most recently watched first.
QList<MediaItem> continueItems(SqlConnection& c, MediaKind kind);
bool hasContinue(SqlConnection& c, MediaKind kind);
// How far the user got in each of those entries whose duration is known: the share of the duration
// (0–1) by item key.
QHash<QString, double> watchedShares(SqlConnection& c, MediaKind kind);

std::optional<Playlist> playlistById(SqlConnection& c, qint64 id);
// The user's playlists (never the demo), oldest first.
QList<Playlist> userPlaylists(SqlConnection& c);
// Deletes the playlist with its categories and entries and wipes them from the file (freed pages
// overwritten, free pages dropped). Outside a transaction.
int deletePlaylist(SqlConnection& c, qint64 id);
// Records the portal's id of a playlist; no other column changes.
int setPlaylistRemoteId(SqlConnection& c, qint64 id, qint64 remoteId);

} // namespace ops
} // namespace koru42
