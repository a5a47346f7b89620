/*
 * Turns the current row of a stepped SqlStatement into Playlist, Category, MediaItem and
 * HistoryEntry records. Each reader takes columns by position from the offset `c`, so the same
 * reader also serves a row whose table columns start after others, as in a join. A NULL in a
 * nullable column becomes an empty optional, and times stored as seconds since the epoch become
 * QDateTime values.
 */
#include "Records.h"

#include "SqlConnection.h"

namespace koru42 {

namespace {

// A NULL column gives no time at all rather than the epoch; a number such as 3600 gives one hour
// after the epoch.
std::optional<QDateTime> optDateTime(const SqlStatement& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(row.int64(column));
}

// A kind name that mediaKindFromName does not recognise is read as live instead of failing, so a
// row with an unexpected kind still loads.
MediaKind kindAt(const SqlStatement& row, int column) {
    return mediaKindFromName(row.text(column)).value_or(MediaKind::live);
}

} // namespace

// The offsets follow the column order of the playlists table's definition, so adding a column
// there means adding it here at the matching offset.
Playlist readPlaylist(const SqlStatement& row, int c) {
    Playlist p;
    p.id = row.int64(c + 0);
    p.name = row.text(c + 1);
    p.kind = row.text(c + 2);
    p.url = row.text(c + 3);
    p.epgUrl = row.optText(c + 4);
    p.lastSync = optDateTime(row, c + 5);
    p.username = row.optText(c + 6);
    p.password = row.optText(c + 7);
    p.remoteId = row.optInt64(c + 8);
    p.serverTimeZone = row.optText(c + 9);
    p.serverUtcOffset = row.optInt64(c + 10);
    p.listEtag = row.optText(c + 11);
    p.listLastModified = row.optText(c + 12);
    p.listHash = row.optText(c + 13);
    p.refreshEvery = row.optInt64(c + 14);
    p.refreshedAt = row.optInt64(c + 15);
    p.refreshError = row.optText(c + 16);
    return p;
}

Category readCategory(const SqlStatement& row, int c) {
    Category cat;
    cat.id = row.int64(c + 0);
    cat.playlistId = row.int64(c + 1);
    cat.kind = kindAt(row, c + 2);
    cat.externalId = row.optText(c + 3);
    cat.name = row.text(c + 4);
    cat.sortIndex = row.int64(c + 5);
    return cat;
}

MediaItem readMediaItem(const SqlStatement& row, int c) {
    MediaItem m;
    m.id = row.int64(c + 0);
    m.playlistId = row.int64(c + 1);
    m.categoryId = row.optInt64(c + 2);
    m.kind = kindAt(row, c + 3);
    m.name = row.text(c + 4);
    m.nameNormalized = row.text(c + 5);
    m.logoUrl = row.optText(c + 6);
    m.streamUrl = row.text(c + 7);
    m.externalId = row.optText(c + 8);
    m.channelNumber = row.optInt64(c + 9);
    m.sortIndex = row.int64(c + 10);
    m.description = row.optText(c + 11);
    m.year = row.optText(c + 12);
    m.rating = row.optReal(c + 13);
    m.genre = row.optText(c + 14);
    m.container = row.optText(c + 15);
    m.epgId = row.optText(c + 16);
    m.added = row.optInt64(c + 17);
    m.itemKey = row.optText(c + 18);
    // A NULL catchup_mode leaves catchupMode unset; only stored text goes through
    // catchupModeFromName.
    if (const auto mode = row.optText(c + 19))
        m.catchupMode = catchupModeFromName(*mode);
    m.catchupSource = row.optText(c + 20);
    m.catchupDays = row.optInt64(c + 21);
    return m;
}

HistoryEntry readHistoryEntry(const SqlStatement& row, int c) {
    HistoryEntry h;
    h.itemKey = row.text(c + 0);
    // last_watched is NOT NULL in the schema, so it is read without a NULL check, as seconds since
    // the epoch.
    h.lastWatched = QDateTime::fromSecsSinceEpoch(row.int64(c + 1));
    h.positionMs = row.int64(c + 2);
    h.durationMs = row.optInt64(c + 3);
    h.episodeIndex = row.optInt64(c + 4);
    return h;
}

} // namespace koru42
