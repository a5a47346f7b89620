#include "UserLists.h"

#include "CatchupMode.h"
#include "ItemKey.h"
#include "Locks.h"
#include "SqlConnection.h"
#include "Store.h"
#include "StoreOps.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace koru42 {

namespace {

// Whether the entry `m` has the item key of `other`'s row. The stored key serves the lookup; it is
// written with every entry (import, demo) or filled in the same transaction and at every open, and a
// row still without one is matched through the key rule itself, so no entry is ever missed.
QByteArray matchesKeyOf(const char* other) {
    const QByteArray key = QByteArray(other) + ".item_key";
    return "(m.item_key = " + key + " OR (m.item_key IS NULL AND " + key + " = " + kItemKeySql + "))";
}

// History rows of kind ?1 (joined as `h`, `m`) past ?2 ms and short of the fraction ?3 of their
// duration. The kind is tested on the row found, not used to find rows.
constexpr const char* kStartedNotFinished =
    "+m.kind = ?1 AND h.position_ms >= ?2 AND (h.duration_ms IS NULL OR h.position_ms < h.duration_ms * ?3)";

} // namespace

namespace ops {

bool toggleFavorite(SqlConnection& c, const MediaItem& item) {
    const QString key = favoriteKey(item);
    if (c.run("DELETE FROM favorites WHERE item_key = ?1", key) > 0)
        return false;
    // The kind is the key's text before the first "|"; kind names hold no LIKE wildcards.
    auto last = c.prepare("SELECT COALESCE(MAX(position), 0) FROM favorites WHERE item_key LIKE ?1");
    last.bindAll(mediaKindName(item.kind) + QStringLiteral("|%"));
    const qint64 position = last.step() ? last.int64(0) : 0;
    last.reset();
    c.run("INSERT INTO favorites (item_key, added_at, position) VALUES (?1, ?2, ?3)", key,
          QDateTime::currentDateTime(), position + 1);
    return true;
}

bool isFavorite(SqlConnection& c, const MediaItem& item) {
    auto stmt = c.prepare("SELECT EXISTS (SELECT 1 FROM favorites WHERE item_key = ?1)");
    stmt.bindAll(favoriteKey(item));
    return stmt.step() && stmt.int64(0) == 1;
}

QList<MediaItem> favoriteItems(SqlConnection& c, std::optional<MediaKind> kind) {
    // Of several entries with a favourite's key, the first imported (lowest id) is listed; equal
    // places keep the key order.
    auto stmt = c.prepare("SELECT m.*, MIN(m.id) FROM favorites f CROSS JOIN media_items m ON " +
                          matchesKeyOf("f") + " WHERE (?1 IS NULL OR m.kind = ?1) AND " + notLockedSql() +
                          " GROUP BY f.item_key ORDER BY f.position, "
                          "f.added_at, f.item_key");
    stmt.bindAll(kind ? SqlValue(mediaKindName(*kind)) : SqlValue(nullptr));
    QList<MediaItem> items;
    while (stmt.step())
        items.append(readMediaItem(stmt));
    return items;
}

void moveFavorite(SqlConnection& c, MediaKind kind, const MediaItem& item, int newIndex) {
    QStringList keys;
    for (const MediaItem& listed : favoriteItems(c, kind))
        keys.append(favoriteKey(listed));
    const QString key = favoriteKey(item);
    if (!keys.removeOne(key))
        return;
    keys.insert(std::clamp<qsizetype>(newIndex, 0, keys.size()), key);
    // Favourites missing from the catalog are not in `keys` and keep their positions.
    for (qsizetype i = 0; i < keys.size(); ++i)
        c.run("UPDATE favorites SET position = ?1 WHERE item_key = ?2", qint64(i + 1), keys[i]);
}

int removeFavoriteKey(SqlConnection& c, const QString& key) {
    return c.run("DELETE FROM favorites WHERE item_key = ?1", key);
}

void saveProgress(SqlConnection& c, const QString& itemKey, qint64 positionMs,
                  std::optional<qint64> durationMs, std::optional<qint64> episodeIndex) {
    // Every column is replaced: a missing duration or episode must not keep a stale one.
    c.run("INSERT INTO watch_history (item_key, last_watched, position_ms, duration_ms, episode_index) "
          "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (item_key) DO UPDATE SET last_watched = "
          "excluded.last_watched, position_ms = excluded.position_ms, duration_ms = excluded.duration_ms, "
          "episode_index = excluded.episode_index",
          itemKey, QDateTime::currentDateTime(), positionMs, durationMs, episodeIndex);
}

std::optional<HistoryEntry> historyFor(SqlConnection& c, const QString& itemKey) {
    auto stmt = c.prepare("SELECT * FROM watch_history WHERE item_key = ?1");
    stmt.bindAll(itemKey);
    if (!stmt.step())
        return std::nullopt;
    return readHistoryEntry(stmt);
}

int dropLapsedCatchupHistory(SqlConnection& c, qint64 now) {
    // The channel by its key (the part before the marker), the start after it.
    auto stmt = c.prepare(
        "SELECT k.history_key, k.start, m.catchup_days, m.catchup_mode IS NOT NULL FROM (SELECT item_key AS "
        "history_key, substr(item_key, 1, instr(item_key, ?1) - 1) AS item_key, CAST(substr(item_key, "
        "instr(item_key, ?1) + length(?1)) AS INTEGER) AS start FROM watch_history WHERE instr(item_key, ?1) "
        "> 0) k LEFT JOIN media_items m ON " +
        matchesKeyOf("k") + " AND m.kind = 'live'");
    stmt.bindAll(QString::fromLatin1(kCatchupHistoryMarker));
    QSet<QString> held;
    QSet<QString> lapsed;
    while (stmt.step()) {
        const QString key = stmt.text(0);
        const qint64 start = stmt.int64(1);
        // Only the start counts here: a programme kept has lasted.
        if (stmt.int64(3) == 1 && archiveHolds(stmt.optInt64(2), start, start + 1, now))
            held.insert(key);
        else
            lapsed.insert(key);
    }
    int dropped = 0;
    for (const QString& key : std::as_const(lapsed)) {
        // The same key under several entries (two playlists) stays while one of them holds it.
        if (!held.contains(key))
            dropped += c.run("DELETE FROM watch_history WHERE item_key = ?1", key);
    }
    return dropped;
}

QList<MediaItem> continueItems(SqlConnection& c, MediaKind kind) {
    // Of several entries with a history key, the one first in the newest order is listed (the one the
    // provider added last); equal times list the keys in descending order.
    auto stmt = c.prepare(
        "WITH watched AS (SELECT m.id AS id, h.item_key AS item_key, h.last_watched AS last_watched, "
        "ROW_NUMBER() OVER (PARTITION BY h.item_key ORDER BY m.added DESC, CAST(m.external_id AS INTEGER) "
        "DESC, m.id) AS pick "
        "FROM watch_history h CROSS JOIN media_items m ON " +
        matchesKeyOf("h") + " WHERE " + kStartedNotFinished + " AND " + notLockedSql() +
        ") SELECT m.* FROM watched w CROSS JOIN media_items m ON m.id = w.id WHERE w.pick = 1 "
        "ORDER BY w.last_watched DESC, w.item_key DESC");
    stmt.bindAll(mediaKindName(kind), kContinueMinPositionMs, kContinueFinishedFraction);
    QList<MediaItem> items;
    while (stmt.step())
        items.append(readMediaItem(stmt));
    return items;
}

bool hasContinue(SqlConnection& c, MediaKind kind) {
    auto stmt =
        c.prepare("SELECT EXISTS (SELECT 1 FROM watch_history h CROSS JOIN media_items m ON " +
                  matchesKeyOf("h") + " WHERE " + kStartedNotFinished + " AND " + notLockedSql() + ") AS e");
    stmt.bindAll(mediaKindName(kind), kContinueMinPositionMs, kContinueFinishedFraction);
    return stmt.step() && stmt.int64(0) == 1;
}

QHash<QString, double> watchedShares(SqlConnection& c, MediaKind kind) {
    auto stmt = c.prepare("SELECT DISTINCT h.item_key, CAST(h.position_ms AS REAL) / h.duration_ms "
                          "FROM watch_history h CROSS JOIN media_items m ON " +
                          matchesKeyOf("h") + " WHERE " + kStartedNotFinished +
                          " AND h.duration_ms > 0 AND " + notLockedSql());
    stmt.bindAll(mediaKindName(kind), kContinueMinPositionMs, kContinueFinishedFraction);
    QHash<QString, double> shares;
    while (stmt.step())
        shares.insert(stmt.text(0), stmt.real(1));
    return shares;
}

std::optional<Playlist> playlistById(SqlConnection& c, qint64 id) {
    auto stmt = c.prepare("SELECT * FROM playlists WHERE id = ?1");
    stmt.bindAll(id);
    if (!stmt.step())
        return std::nullopt;
    return readPlaylist(stmt);
}

QList<Playlist> userPlaylists(SqlConnection& c) {
    auto stmt = c.prepare("SELECT * FROM playlists WHERE kind <> ?1 ORDER BY id");
    stmt.bindAll(kDemoPlaylistKind);
    QList<Playlist> playlists;
    while (stmt.step())
        playlists.append(readPlaylist(stmt));
    return playlists;
}

int deletePlaylist(SqlConnection& c, qint64 id) {
    // Categories and entries go by cascade; user data stays under its item keys. The password is in
    // the row and, for Xtream, in every stream address: nothing of them may stay in the file.
    int removed = 0;
    {
        const WipeFreed wipe(c);
        removed = c.run("DELETE FROM playlists WHERE id = ?1", id);
    }
    if (removed > 0)
        dropFreePages(c);
    return removed;
}

int setPlaylistRemoteId(SqlConnection& c, qint64 id, qint64 remoteId) {
    return c.run("UPDATE playlists SET remote_id = ?1 WHERE id = ?2", remoteId, id);
}

} // namespace ops

} // namespace koru42
