/*
 * Turns the fields a test has set on a companion into name/value pairs and writes them as one row.
 * Each columns() method calls add, or addKind for MediaKind fields, once per field in a fixed
 * order, and drops absent fields, so the list holds only what the test set. insertRow turns that
 * list into an INSERT with numbered placeholders in the same order and binds the values by
 * position. The list's order is therefore the only link between a column name and its value.
 */
#include "TestRows.h"

#include "SqlConnection.h"

namespace koru42 {

namespace {

// Stores a kind as its name text, so a kind column holds the same text the rest of the program
// compares against.
SqlValue kindValue(MediaKind kind) {
    return mediaKindName(kind);
}

// An absent column (nullopt) adds nothing, so the table default applies; a present nullable column
// passes its inner optional, possibly empty, on to toSqlValue.
template <typename T> void add(SqlColumns& out, const char* name, const Column<T>& column) {
    if (column)
        out.append({name, toSqlValue(*column)});
}

// Kept apart from add because a MediaKind has to go through kindValue; PlaylistsCompanion::kind is
// a QString and uses plain add.
void addKind(SqlColumns& out, const char* name, const Column<MediaKind>& column) {
    if (column)
        out.append({name, kindValue(*column)});
}

} // namespace

SqlColumns PlaylistsCompanion::columns() const {
    // The order of the add calls below sets the column order and parameter numbers of the INSERT
    // built from this list.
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

namespace ops {

// With columns a and b this builds INSERT INTO "t" ("a", "b") VALUES (?1, ?2); with none it builds
// INSERT INTO "t" DEFAULT VALUES.
qint64 insertRow(SqlConnection& c, const char* table, const SqlColumns& columns) {
    QByteArray sql = QByteArray("INSERT INTO \"") + table + "\" ";
    if (columns.isEmpty()) {
        sql += "DEFAULT VALUES";
    } else {
        QByteArray names;
        QByteArray params;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            if (i > 0) {
                names += ", ";
                params += ", ";
            }
            // Table and column names are wrapped in double quotes so SQL keywords work as
            // identifiers.
            names += '"' + QByteArray(columns[i].first) + '"';
            params += '?' + QByteArray::number(i + 1);
        }
        sql += '(' + names + ") VALUES (" + params + ')';
    }
    auto stmt = c.prepare(sql);
    // Binding is 1-based, so value i goes to ?(i+1), the placeholder written for name i above.
    for (qsizetype i = 0; i < columns.size(); ++i)
        stmt.bind(int(i + 1), columns[i].second);
    stmt.run();
    // The id of the row this connection inserted last, which is the row just run.
    return c.lastInsertRowId();
}

} // namespace ops

} // namespace koru42
