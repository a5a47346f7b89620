/*
 * Maps database rows to the record structs, and maps the partial-row companions back to named
 * column values. Each reader takes the index of the row's first column and reads the table's
 * columns at fixed offsets from it, so the same reader works on a plain row or on a joined row
 * where the table starts later. Each companion's columns() walks its fields in creation order and
 * skips absent ones, so the list names only what an insert or update should touch. Media kinds
 * cross the boundary as their names.
 */
#include "Records.h"

#include "SqlConnection.h"

namespace koru42 {

namespace {

// A NULL column gives no time; otherwise the stored integer is taken as whole seconds since the
// epoch, so sub-second precision is never kept.
std::optional<QDateTime> optDateTime(const SqlStatement& row, int column) {
    if (row.isNull(column))
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(row.int64(column));
}

// A kind name that mediaKindFromName does not recognise reads as live rather than failing the row.
MediaKind kindAt(const SqlStatement& row, int column) {
    return mediaKindFromName(row.text(column)).value_or(MediaKind::live);
}

SqlValue kindValue(MediaKind kind) {
    return mediaKindName(kind);
}

// Only a present column is listed; a present value that is itself an empty optional is still
// handed to toSqlValue, which decides how it is written.
template <typename T> void add(SqlColumns& out, const char* name, const Column<T>& column) {
    if (column)
        out.append({name, toSqlValue(*column)});
}

// Kind columns are written as the kind's name, the form kindAt reads back.
void addKind(SqlColumns& out, const char* name, const Column<MediaKind>& column) {
    if (column)
        out.append({name, kindValue(*column)});
}

} // namespace

// Reads nine columns, c to c+8; Playlist::kind stays raw text, unlike the MediaKind of categories
// and items.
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

// Nineteen columns, c to c+18; the offsets must follow the table's column order, and a column
// added in between would shift every later offset.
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
    return m;
}

// lastWatched is read without a null check, so every row is expected to hold a value there.
HistoryEntry readHistoryEntry(const SqlStatement& row, int c) {
    HistoryEntry h;
    h.itemKey = row.text(c + 0);
    h.lastWatched = QDateTime::fromSecsSinceEpoch(row.int64(c + 1));
    h.positionMs = row.int64(c + 2);
    h.durationMs = row.optInt64(c + 3);
    h.episodeIndex = row.optInt64(c + 4);
    return h;
}

SqlColumns PlaylistsCompanion::columns() const {
    SqlColumns out;
    add(out, "id", id);
    add(out, "name", name);
    add(out, "kind", kind);
    add(out, "url", url);
    add(out, "epg_url", epgUrl);
    add(out, "last_sync", lastSync);
    add(out, "username", username);
    add(out, "password", password);
    add(out, "remote_id", remoteId);
    return out;
}

SqlColumns CategoriesCompanion::columns() const {
    SqlColumns out;
    add(out, "id", id);
    add(out, "playlist_id", playlistId);
    addKind(out, "kind", kind);
    add(out, "external_id", externalId);
    add(out, "name", name);
    add(out, "sort_index", sortIndex);
    return out;
}

// Example: a companion with only name and kind set yields [("kind", …), ("name", …)], kind first
// because the calls follow creation order, not the order the fields were assigned.
SqlColumns MediaItemsCompanion::columns() const {
    SqlColumns out;
    add(out, "id", id);
    add(out, "playlist_id", playlistId);
    add(out, "category_id", categoryId);
    addKind(out, "kind", kind);
    add(out, "name", name);
    add(out, "name_normalized", nameNormalized);
    add(out, "logo_url", logoUrl);
    add(out, "stream_url", streamUrl);
    add(out, "external_id", externalId);
    add(out, "channel_number", channelNumber);
    add(out, "sort_index", sortIndex);
    add(out, "description", description);
    add(out, "year", year);
    add(out, "rating", rating);
    add(out, "genre", genre);
    add(out, "container", container);
    add(out, "epg_id", epgId);
    add(out, "added", added);
    add(out, "item_key", itemKey);
    return out;
}

SqlColumns FavoritesCompanion::columns() const {
    SqlColumns out;
    add(out, "item_key", itemKey);
    add(out, "added_at", addedAt);
    add(out, "position", position);
    return out;
}

SqlColumns WatchHistoryCompanion::columns() const {
    SqlColumns out;
    add(out, "item_key", itemKey);
    add(out, "last_watched", lastWatched);
    add(out, "position_ms", positionMs);
    add(out, "duration_ms", durationMs);
    add(out, "episode_index", episodeIndex);
    return out;
}

SqlColumns HiddenCategoriesCompanion::columns() const {
    SqlColumns out;
    addKind(out, "kind", kind);
    add(out, "name", name);
    add(out, "is_new", isNew);
    return out;
}

SqlColumns HiddenChannelsCompanion::columns() const {
    SqlColumns out;
    add(out, "item_key", itemKey);
    add(out, "is_new", isNew);
    return out;
}

SqlColumns ChannelOrderCompanion::columns() const {
    SqlColumns out;
    add(out, "scope", scope);
    add(out, "item_key", itemKey);
    add(out, "position", position);
    return out;
}

SqlColumns SettingsCompanion::columns() const {
    SqlColumns out;
    add(out, "setting_key", settingKey);
    add(out, "setting_value", settingValue);
    return out;
}

} // namespace koru42
