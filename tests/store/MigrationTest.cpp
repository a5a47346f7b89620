/*
 * Checks that the store upgrades database files from every earlier schema version to the current
 * one. oldSchema writes each version's tables and a few rows as raw SQL, and writeRaw puts that
 * script into the fixture's file through its own sqlite3 handle. Each test then queries through
 * the fixture, whose store upgrades the file it finds. schemaShape reduces a file to its column
 * definitions and index names, so an upgraded file can be compared with a freshly created one. The
 * tests check that shape, which rows each starting version keeps, that a failing upgrade leaves
 * the old file at its old version and rows, and that page indexes of an older form are rebuilt
 * even when user_version is already current.
 */
#include "StoreFixture.h"

#include "StoreError.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Builds database files as earlier versions of the program left them: each version's tables with a
// little data in every one.
void writeRaw(const QString& path, const QByteArray& sql) {
    // Uses a separate sqlite3 handle, not the fixture's store, so the statements run as plain SQL
    // with no upgrade logic in between.
    sqlite3* raw = nullptr;
    // A failed ASSERT here returns from this helper only; the calling test goes on, and its own
    // checks then fail against the file as it stands.
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    // sqlite3_exec runs the whole semicolon-separated script in order and stops at the first
    // failing statement, reporting that statement's message through error.
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &error);
    ASSERT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_close(raw);
}

QByteArray oldSchema(int version) {
    QByteArray sql;
    sql += "CREATE TABLE settings (setting_key TEXT NOT NULL, setting_value TEXT NOT NULL, PRIMARY KEY "
           "(setting_key));"
           "INSERT INTO settings VALUES ('view_mode', 'list');";
    // Version 1 has a layout unlike every later one (media_items without kinds or keys, favorites
    // by row id only), so it is built separately and returns early.
    if (version == 1) {
        sql += "CREATE TABLE playlists (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
               "url TEXT);"
               "CREATE TABLE media_items (id INTEGER PRIMARY KEY, playlist_id INTEGER, name TEXT);"
               "CREATE TABLE favorites (media_item_id INTEGER PRIMARY KEY);"
               "INSERT INTO playlists (name, url) VALUES ('Alt', 'http://old');"
               "INSERT INTO media_items VALUES (1, 1, 'Eins'); INSERT INTO favorites VALUES (1);"
               "PRAGMA user_version = 1;";
        return sql;
    }
    // From version 2 on, the playlists table is built column by column: each threshold below
    // appends the columns that version added, which keeps the column order of that release.
    sql += "CREATE TABLE playlists (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, kind "
           "TEXT NOT "
           "NULL, url TEXT NOT NULL, epg_url TEXT NULL, last_sync INTEGER NULL, username TEXT NULL, password "
           "TEXT "
           "NULL";
    if (version >= 7)
        sql += ", remote_id INTEGER NULL";
    if (version >= 9)
        sql += ", server_time_zone TEXT NULL, server_utc_offset INTEGER NULL";
    if (version >= 11)
        sql +=
            ", list_etag TEXT NULL, list_last_modified TEXT NULL, list_hash TEXT NULL, refresh_every INTEGER "
            "NULL, refreshed_at INTEGER NULL, refresh_error TEXT NULL";
    sql += ");"
           "CREATE TABLE categories (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, playlist_id INTEGER NOT "
           "NULL "
           "REFERENCES playlists (id) ON DELETE CASCADE, kind TEXT NOT NULL, external_id TEXT NULL, name "
           "TEXT NOT "
           "NULL, sort_index INTEGER NOT NULL);";
    sql +=
        "CREATE TABLE media_items (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, playlist_id INTEGER NOT "
        "NULL "
        "REFERENCES playlists (id) ON DELETE CASCADE, category_id INTEGER NULL REFERENCES categories (id) ON "
        "DELETE SET NULL, kind TEXT NOT NULL, name TEXT NOT NULL, name_normalized TEXT NOT NULL, logo_url "
        "TEXT "
        "NULL, stream_url TEXT NOT NULL, external_id TEXT NULL, channel_number INTEGER NULL, sort_index "
        "INTEGER "
        "NOT NULL, description TEXT NULL, year TEXT NULL, rating REAL NULL, genre TEXT NULL, container TEXT "
        "NULL, "
        "epg_id TEXT NULL";
    // item_key exists only from 6. For files from 2 to 5 the upgrade has to derive the keys
    // itself, and the test expects the same keys the UPDATE further down would give.
    if (version >= 3)
        sql += ", added INTEGER NULL";
    if (version >= 6)
        sql += ", item_key TEXT NULL";
    if (version >= 9)
        sql += ", catchup_mode TEXT NULL, catchup_source TEXT NULL, catchup_days INTEGER NULL";
    sql += ");"
           "CREATE INDEX categories_by_kind ON categories (playlist_id, kind, sort_index);"
           "CREATE INDEX items_by_kind ON media_items (kind, playlist_id, sort_index);"
           "CREATE INDEX items_by_category ON media_items (category_id, sort_index);"
           "CREATE INDEX items_by_name ON media_items (kind, name_normalized);";
    // Favourites: keyed by row id before version 4, by item key without a position in version 4.
    if (version < 4)
        sql +=
            "CREATE TABLE favorites (media_item_id INTEGER NOT NULL PRIMARY KEY, added_at INTEGER NOT NULL);"
            "INSERT INTO favorites VALUES (1, 100);";
    else
        sql += QByteArray("CREATE TABLE favorites (item_key TEXT NOT NULL, added_at INTEGER NOT NULL") +
               (version >= 5 ? ", position INTEGER NOT NULL DEFAULT 0" : "") +
               ", PRIMARY KEY (item_key));"
               "INSERT INTO favorites (item_key, added_at) VALUES ('live|ch-1', 100), ('movie|m-1', 200);";
    // History: by row id before version 5.
    if (version < 5)
        sql += "CREATE TABLE watch_history (media_item_id INTEGER NOT NULL PRIMARY KEY, last_watched INTEGER "
               "NOT NULL, "
               "position_ms INTEGER NOT NULL DEFAULT 0);"
               "INSERT INTO watch_history VALUES (2, 100, 500000);";
    else
        sql += "CREATE TABLE watch_history (item_key TEXT NOT NULL, last_watched INTEGER NOT NULL, "
               "position_ms INTEGER "
               "NOT NULL DEFAULT 0, duration_ms INTEGER NULL, episode_index INTEGER NULL, PRIMARY KEY "
               "(item_key));"
               "INSERT INTO watch_history VALUES ('movie|m-1', 100, 500000, 6000000, NULL);";
    // Version 5 has hidden_categories without is_new. From 6 the row is written with is_new = 1,
    // so the test can tell a kept flag (6 on) from one the upgrade sets to 0 (5). Versions 2 to 4
    // have no such table at all.
    if (version == 5)
        sql += "CREATE TABLE hidden_categories (kind TEXT NOT NULL, name TEXT NOT NULL, PRIMARY KEY (kind, "
               "name));"
               "INSERT INTO hidden_categories VALUES ('live', 'Adult');";
    // Version 6 also brings hidden_channels, channel_order and an empty seen_entries. Upgrading
    // from 5 or earlier fills seen_entries (allSeen in the test), while from 6 on the empty table
    // is kept as it is.
    if (version >= 6)
        sql += "CREATE TABLE hidden_categories (kind TEXT NOT NULL, name TEXT NOT NULL, is_new INTEGER NOT "
               "NULL DEFAULT "
               "0 CHECK (is_new IN (0, 1)), PRIMARY KEY (kind, name));"
               "INSERT INTO hidden_categories VALUES ('live', 'Adult', 1);"
               "CREATE INDEX items_by_key ON media_items (item_key);"
               "CREATE TABLE hidden_channels (item_key TEXT NOT NULL, is_new INTEGER NOT NULL DEFAULT 0 "
               "CHECK (is_new "
               "IN (0, 1)), PRIMARY KEY (item_key));"
               "CREATE TABLE channel_order (scope TEXT NOT NULL, item_key TEXT NOT NULL, position INTEGER "
               "NOT NULL, "
               "PRIMARY KEY (scope, item_key));"
               "CREATE TABLE seen_entries (entry TEXT NOT NULL, PRIMARY KEY (entry));"
               "INSERT INTO hidden_channels VALUES ('live|ch-2', 0);"
               "INSERT INTO channel_order VALUES ('all', 'live|ch-1', 0);";
    if (version >= 8)
        sql +=
            "CREATE TABLE guide_sources (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, playlist_id INTEGER "
            "NOT NULL REFERENCES playlists (id) ON DELETE CASCADE, origin TEXT NOT NULL, url TEXT NOT NULL, "
            "position INTEGER NOT NULL, generation INTEGER NOT NULL DEFAULT 0, etag TEXT NULL, "
            "last_modified TEXT NULL, body_hash TEXT NULL, checked_at INTEGER NULL, loaded_at INTEGER NULL, "
            "error TEXT NULL, UNIQUE (playlist_id, url));"
            "CREATE TABLE guide_channels (id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, source_id INTEGER "
            "NOT "
            "NULL REFERENCES guide_sources (id) ON DELETE CASCADE, generation INTEGER NOT NULL, channel_id "
            "TEXT NOT NULL, names TEXT NOT NULL, icon TEXT NULL);"
            "CREATE TABLE guide_programmes (channel_ref INTEGER NOT NULL REFERENCES guide_channels (id) ON "
            "DELETE CASCADE, start INTEGER NOT NULL, stop INTEGER NULL, title TEXT NOT NULL, sub_title TEXT "
            "NULL, description TEXT NULL, categories TEXT NULL, icon TEXT NULL, episode_num TEXT NULL, "
            "PRIMARY KEY (channel_ref, start)) WITHOUT ROWID;"
            "CREATE TABLE guide_matches (playlist_id INTEGER NOT NULL REFERENCES playlists (id) ON DELETE "
            "CASCADE, item_key TEXT NOT NULL, channel_ref INTEGER NOT NULL REFERENCES guide_channels (id) ON "
            "DELETE CASCADE, PRIMARY KEY (playlist_id, item_key)) WITHOUT ROWID;"
            "CREATE INDEX guide_channels_by_source ON guide_channels (source_id, generation);"
            "CREATE INDEX guide_matches_by_channel ON guide_matches (channel_ref);";
    if (version >= 10)
        sql +=
            "CREATE TABLE guide_reminders (playlist_id INTEGER NOT NULL REFERENCES playlists (id) ON DELETE "
            "CASCADE, item_key TEXT NOT NULL, start INTEGER NOT NULL, stop INTEGER NOT NULL, title TEXT NOT "
            "NULL, channel_name TEXT NOT NULL, PRIMARY KEY (playlist_id, item_key, start)) WITHOUT ROWID;";
    // The provider playlist gets id 1 through AUTOINCREMENT, and its two categories get ids 1 and
    // 2; the media_items rows below rely on those ids.
    sql +=
        "INSERT INTO playlists (name, kind, url, username, password) VALUES ('Anbieter', 'xtream', "
        "'http://x', 'u', "
        "'p');"
        "INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) VALUES (1, 'live', '5', "
        "'Nachrichten', 0), (1, 'movie', '9', 'Kino', 0);";
    sql += "INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, "
           "external_id, "
           "channel_number, sort_index) VALUES (1, 1, 'live', 'Eins', 'eins', 'http://x/live/1.ts', 'ch-1', "
           "1, 0), "
           "(1, 1, 'live', 'Zwei', 'zwei', 'http://x/live/2.ts', NULL, 2, 1), "
           "(1, 2, 'movie', 'Film', 'film', 'http://x/movie/1.mkv', 'm-1', NULL, 0);";
    // The key as files from version 6 stored it: kind, a bar, then the first of external_id, a
    // non-empty stream_url, or 'name:' plus the name.
    if (version >= 6)
        sql += "UPDATE media_items SET item_key = kind || '|' || COALESCE(external_id, NULLIF(stream_url, "
               "''), 'name:' "
               "|| name);";
    // The rows chain source 1 to channel 1, and from there to one programme and to the match for
    // live|ch-1. The guide join in WhatEachUpgradeKeeps reads this chain as a single row.
    if (version >= 8)
        sql += "INSERT INTO guide_sources (playlist_id, origin, url, position) VALUES (1, 'panel', "
               "'http://x/xmltv.php', 0);"
               "INSERT INTO guide_channels (source_id, generation, channel_id, names) VALUES (1, 0, 'ard', "
               "'ARD');"
               "INSERT INTO guide_programmes (channel_ref, start, stop, title) VALUES (1, 100, 200, "
               "'Tagesschau');"
               "INSERT INTO guide_matches (playlist_id, item_key, channel_ref) VALUES (1, 'live|ch-1', 1);";
    sql += "PRAGMA user_version = " + QByteArray::number(version) + ";";
    return sql;
}

// Every column's definition and every index, to compare an upgraded file with a fresh one.
QStringList schemaShape(StoreFixture& f) {
    // Tables in name order, each column given as name, type, notnull, default (or '-') and pk
    // position, prefixed with its table. Column order counts, so an added column must end up where
    // a fresh file has it.
    QStringList shape;
    for (const QString& table : f.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                         "LIKE 'sqlite_%' ORDER BY name")) {
        for (const QString& column : f.column("SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                              "COALESCE(dflt_value, '-') || ' ' || pk "
                                              "FROM pragma_table_info('" +
                                              table.toUtf8() + "')"))
            shape << table + QStringLiteral(".") + column;
    }
    // Indexes are compared by name and table only; sql IS NOT NULL drops the automatic indexes
    // SQLite builds for PRIMARY KEY and UNIQUE. Index columns, CHECK clauses and foreign-key
    // clauses are not part of the shape.
    shape << f.column(
        "SELECT name || ' ' || tbl_name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
        "ORDER BY name");
    return shape;
}

} // namespace

TEST(Migration, EveryOldVersionUpgradesToTheCurrentSchema) {
    StoreFixture fresh;
    // The fixture's freshly created store gives the reference shape.
    const QStringList expected = schemaShape(fresh);
    // Runs from 1 up to, but not including, Store::schemaVersion, so raising the version adds the
    // previous one to this loop, and oldSchema must then be able to build it.
    for (int version = 1; version < Store::schemaVersion; ++version) {
        SCOPED_TRACE(version);
        StoreFixture f;
        writeRaw(f.path(), oldSchema(version));
        // The first query through f meets the file written above; a user_version equal to
        // Store::schemaVersion shows every step ran.
        EXPECT_EQ(f.scalar("PRAGMA user_version"), Store::schemaVersion);
        EXPECT_EQ(schemaShape(f), expected);
        // foreign_keys is a per-connection setting, so this reads the store's connection. Together
        // with foreign_key_check, it shows the rebuilt tables keep their references consistent.
        EXPECT_EQ(f.scalar("PRAGMA foreign_keys"), 1);
        EXPECT_EQ(f.scalar("PRAGMA foreign_key_check"), -1); // no violations
        // Reads through the store's own API rather than raw SQL; view_mode is the one row that
        // every version, even 1, keeps.
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), QStringLiteral("list"));
    }
}

// Each case lists, per table, the rows expected after upgrading from that version, as text joined
// with '|'.
TEST(Migration, WhatEachUpgradeKeeps) {
    struct Case {
        int version;
        QStringList playlists;
        QStringList favorites;
        QStringList history;
        QStringList hiddenCategories;
        QStringList seen;
        QStringList guide;
    };
    // Keys for Eins, Zwei and Film as the key rule makes them. From versions 2 to 5 the upgrade
    // derives them; from 6 they are already stored.
    const QStringList keys{"live|ch-1", "live|http://x/live/2.ts", "movie|m-1"};
    // seen_entries after upgrading from 2 to 5: 'cat:' with kind and name for both categories, and
    // 'ch:' with the key of each live channel. The movie Film gets no entry.
    const QStringList allSeen{"cat:live:Nachrichten", "cat:movie:Kino", "ch:live|ch-1",
                              "ch:live|http://x/live/2.ts"};
    const Case cases[] = {
        // Version 1: only the settings survive.
        {1, {}, {}, {}, {}, {}, {}},
        // Versions 2 and 3: favourites and history were keyed by row id and start over.
        {2, {"Anbieter|<null>"}, {}, {}, {}, allSeen, {}},
        {3, {"Anbieter|<null>"}, {}, {}, {}, allSeen, {}},
        // Version 4: favourites stay with position 0; history starts over.
        {4, {"Anbieter|<null>"}, {"live|ch-1|0", "movie|m-1|0"}, {}, {}, allSeen, {}},
        // Version 5: hidden categories stay and count as not new.
        {5,
         {"Anbieter|<null>"},
         {"live|ch-1|0", "movie|m-1|0"},
         {"movie|m-1|500000"},
         {"live|Adult|0"},
         allSeen,
         {}},
        // Version 6: only the portal id is new.
        {6,
         {"Anbieter|<null>"},
         {"live|ch-1|0", "movie|m-1|0"},
         {"movie|m-1|500000"},
         {"live|Adult|1"},
         {},
         {}},
        // Version 7: only the guide's tables are new.
        {7,
         {"Anbieter|<null>"},
         {"live|ch-1|0", "movie|m-1|0"},
         {"movie|m-1|500000"},
         {"live|Adult|1"},
         {},
         {}},
        // Version 8: only the archive facts of entries and the server's clock are new.
        {8,
         {"Anbieter|<null>"},
         {"live|ch-1|0", "movie|m-1|0"},
         {"movie|m-1|500000"},
         {"live|Adult|1"},
         {},
         {"http://x/xmltv.php|ard|Tagesschau|live|ch-1"}},
        // Version 9: only the reminders are new.
        {9,
         {"Anbieter|<null>"},
         {"live|ch-1|0", "movie|m-1|0"},
         {"movie|m-1|500000"},
         {"live|Adult|1"},
         {},
         {"http://x/xmltv.php|ard|Tagesschau|live|ch-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        StoreFixture f;
        writeRaw(f.path(), oldSchema(c.version));
        // remote_id stays NULL in every case, because no version's rows set it; versions below 7
        // receive it as a new, empty column.
        EXPECT_EQ(f.column("SELECT name || '|' || COALESCE(remote_id, '<null>') FROM playlists"),
                  c.playlists);
        // Versions 4 and 5 both give position 0: version 4 has no such column, and version 5's
        // rows take the default.
        EXPECT_EQ(f.column("SELECT item_key || '|' || position FROM favorites ORDER BY item_key"),
                  c.favorites);
        EXPECT_EQ(f.column("SELECT item_key || '|' || position_ms FROM watch_history"), c.history);
        EXPECT_EQ(f.column("SELECT kind || '|' || name || '|' || is_new FROM hidden_categories"),
                  c.hiddenCategories);
        EXPECT_EQ(f.column("SELECT entry FROM seen_entries ORDER BY entry"), c.seen);
        EXPECT_EQ(
            f.column("SELECT s.url || '|' || ch.channel_id || '|' || p.title || '|' || m.item_key FROM "
                     "guide_sources s JOIN guide_channels ch ON ch.source_id = s.id JOIN guide_programmes p "
                     "ON p.channel_ref = ch.id JOIN guide_matches m ON m.channel_ref = ch.id"),
            c.guide);
        // The new columns start empty: nothing is known of archives and clocks until the next import.
        EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists WHERE server_time_zone IS NOT NULL OR "
                           "server_utc_offset IS NOT NULL"),
                  0);
        EXPECT_EQ(
            f.scalar("SELECT count(*) FROM media_items WHERE catchup_mode IS NOT NULL OR catchup_source "
                     "IS NOT NULL OR catchup_days IS NOT NULL"),
            0);
        // An upgraded version-1 file has no media items, so the keys can only be checked for later
        // versions.
        if (c.version > 1)
            EXPECT_EQ(f.column("SELECT item_key FROM media_items ORDER BY item_key"), keys);
        else
            EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 0);
        // The reminders start empty and follow their playlist.
        EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_reminders"), 0);
        // Only from version 2 is there a playlist with id 1; in an upgraded version-1 file, this
        // reminder would break its foreign key.
        if (c.version > 1) {
            f.exec("INSERT INTO guide_reminders VALUES (1, 'live|ch-1', 100, 200, 'Tagesschau', 'Eins')");
            // Deleting every playlist must remove the reminder through ON DELETE CASCADE. That
            // holds only if the upgraded table has that clause and foreign keys are on.
            f.exec("DELETE FROM playlists");
            EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_reminders"), 0);
        }
    }
}

TEST(Migration, AFailedUpgradeLeavesTheOldFileIntact) {
    StoreFixture f;
    // A version-4 file that already has a hidden_categories table makes the upgrade's CREATE fail.
    writeRaw(f.path(), oldSchema(4) + "CREATE TABLE hidden_categories (x);");
    // The failing step surfaces as a StoreError on the first read through the store.
    EXPECT_THROW(await(f.db().readSetting(QStringLiteral("view_mode"))), StoreError);
    // Closes the fixture's store first; the file is then read through a plain sqlite3 handle that
    // runs no upgrade.
    f.close();
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(f.path().toUtf8().constData(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // One row with three numbers: user_version, then the row counts of favorites and
    // watch_history.
    sqlite3_prepare_v2(
        raw,
        "SELECT (SELECT user_version FROM pragma_user_version), (SELECT count(*) FROM favorites), "
        "(SELECT count(*) FROM watch_history)",
        -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Still 4, so the version was not moved forward. Two favourites and one history row are what
    // oldSchema(4) wrote. Upgrading from 4 empties the history (see the version 4 case), so that
    // one row shows the earlier steps were undone as well.
    EXPECT_EQ(sqlite3_column_int(stmt, 0), 4);
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 2);
    EXPECT_EQ(sqlite3_column_int(stmt, 2), 1);
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

// A store of the current version whose page indexes have the forms of an earlier release (with the
// item key, rating over all entries) gets the current forms when opened, and its rows stay.
TEST(Migration, EarlierPageIndexFormsAreReplaced) {
    // The fresh store with its demo catalog supplies the index definitions the opened file must
    // end up with, compared as full CREATE INDEX text.
    StoreFixture fresh;
    await(fresh.db().ensureDemoCatalog());
    const QStringList expected =
        fresh.column("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
    QByteArray sql;
    // Copies every schema statement of the fresh store except the items_page_ indexes and SQLite's
    // own objects, in rowid order so each table is created before the indexes on it.
    for (const QString& statement :
         fresh.column("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'items_page_%' "
                      "AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))
        sql += statement.toUtf8() + ";\n";
    // Adds the earlier forms of the two page indexes, which carry item_key and rank rating over
    // all entries, plus one playlist and one item to show that rows survive.
    sql += "CREATE INDEX items_page_name ON media_items (kind, name_normalized, id, category_id, item_key);"
           "CREATE INDEX items_page_rating ON media_items (kind, rating DESC, name_normalized, id, "
           "category_id, item_key);"
           "INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P', 'm3u', '');"
           "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index) "
           "VALUES (1, 'live', 'A', 'a', 'http://a', 0);"
           "PRAGMA user_version = " +
           QByteArray::number(Store::schemaVersion) + ";";
    // The file already reports Store::schemaVersion, so opening it runs no numbered upgrade; the
    // index forms must still be replaced when it is opened.
    StoreFixture f;
    writeRaw(f.path(), sql);
    // The full CREATE INDEX texts must match the fresh store's, so every old form is gone and
    // every current one exists.
    EXPECT_EQ(
        f.column("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
        expected);
    // The one item written above is still there after the indexes are rebuilt.
    EXPECT_EQ(f.column("SELECT name FROM media_items"), QStringList{"A"});
}
