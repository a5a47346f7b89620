#include "Schema.h"

#include "SqlConnection.h"
#include "StoreError.h"
#include "StoreOps.h"

#include <sqlite3.h>

namespace koru42::schema {

namespace {

// Table definitions of the current version; upgrades reuse them for tables they create anew.
constexpr const char* kPlaylists =
    "CREATE TABLE \"playlists\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, \"name\" TEXT NOT NULL, "
    "\"kind\" TEXT NOT NULL, \"url\" TEXT NOT NULL, \"epg_url\" TEXT NULL, \"last_sync\" INTEGER NULL, "
    "\"username\" TEXT NULL, \"password\" TEXT NULL, \"remote_id\" INTEGER NULL, \"server_time_zone\" TEXT "
    "NULL, "
    "\"server_utc_offset\" INTEGER NULL, \"list_etag\" TEXT NULL, \"list_last_modified\" TEXT NULL, "
    "\"list_hash\" TEXT NULL, \"refresh_every\" INTEGER NULL, \"refreshed_at\" INTEGER NULL, "
    "\"refresh_error\" TEXT NULL)";
constexpr const char* kCategories =
    "CREATE TABLE \"categories\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"playlist_id\" INTEGER NOT NULL REFERENCES playlists (id) ON DELETE CASCADE, \"kind\" TEXT NOT NULL, "
    "\"external_id\" TEXT NULL, \"name\" TEXT NOT NULL, \"sort_index\" INTEGER NOT NULL)";
constexpr const char* kMediaItems =
    "CREATE TABLE \"media_items\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"playlist_id\" INTEGER NOT NULL REFERENCES playlists (id) ON DELETE CASCADE, "
    "\"category_id\" INTEGER NULL REFERENCES categories (id) ON DELETE SET NULL, \"kind\" TEXT NOT NULL, "
    "\"name\" TEXT NOT NULL, \"name_normalized\" TEXT NOT NULL, \"logo_url\" TEXT NULL, "
    "\"stream_url\" TEXT NOT NULL, \"external_id\" TEXT NULL, \"channel_number\" INTEGER NULL, "
    "\"sort_index\" INTEGER NOT NULL, \"description\" TEXT NULL, \"year\" TEXT NULL, \"rating\" REAL NULL, "
    "\"genre\" TEXT NULL, \"container\" TEXT NULL, \"epg_id\" TEXT NULL, \"added\" INTEGER NULL, "
    "\"item_key\" TEXT NULL, \"catchup_mode\" TEXT NULL, \"catchup_source\" TEXT NULL, \"catchup_days\" "
    "INTEGER NULL)";
constexpr const char* kFavorites =
    "CREATE TABLE \"favorites\" (\"item_key\" TEXT NOT NULL, \"added_at\" INTEGER NOT NULL, "
    "\"position\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (\"item_key\"))";
constexpr const char* kWatchHistory =
    "CREATE TABLE \"watch_history\" (\"item_key\" TEXT NOT NULL, \"last_watched\" INTEGER NOT NULL, "
    "\"position_ms\" INTEGER NOT NULL DEFAULT 0, \"duration_ms\" INTEGER NULL, \"episode_index\" INTEGER "
    "NULL, "
    "PRIMARY KEY (\"item_key\"))";
constexpr const char* kHiddenCategories =
    "CREATE TABLE \"hidden_categories\" (\"kind\" TEXT NOT NULL, \"name\" TEXT NOT NULL, "
    "\"is_new\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_new\" IN (0, 1)), PRIMARY KEY (\"kind\", \"name\"))";
constexpr const char* kHiddenChannels =
    "CREATE TABLE \"hidden_channels\" (\"item_key\" TEXT NOT NULL, "
    "\"is_new\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_new\" IN (0, 1)), PRIMARY KEY (\"item_key\"))";
// Parental locks, kept by name and key like the hidden ones so that re-imports keep them; the adult
// categories already offered for locking, so that each is offered once.
constexpr const char* kLockedCategories = "CREATE TABLE \"locked_categories\" (\"kind\" TEXT NOT NULL, "
                                          "\"name\" TEXT NOT NULL, PRIMARY KEY (\"kind\", "
                                          "\"name\"))";
constexpr const char* kLockedEntries =
    "CREATE TABLE \"locked_entries\" (\"item_key\" TEXT NOT NULL, PRIMARY KEY (\"item_key\"))";
constexpr const char* kOfferedCategories =
    "CREATE TABLE \"offered_categories\" (\"kind\" TEXT NOT NULL, \"name\" TEXT NOT NULL, PRIMARY KEY "
    "(\"kind\", \"name\"))";
constexpr const char* kChannelOrder =
    "CREATE TABLE \"channel_order\" (\"scope\" TEXT NOT NULL, \"item_key\" TEXT NOT NULL, "
    "\"position\" INTEGER NOT NULL, PRIMARY KEY (\"scope\", \"item_key\"))";
constexpr const char* kSeenEntries =
    "CREATE TABLE \"seen_entries\" (\"entry\" TEXT NOT NULL, PRIMARY KEY (\"entry\"))";
constexpr const char* kSettings =
    "CREATE TABLE \"settings\" (\"setting_key\" TEXT NOT NULL, \"setting_value\" TEXT NOT NULL, "
    "PRIMARY KEY (\"setting_key\"))";

// The programme guide: the sources of each playlist, the channels and programmes each source's last
// complete read kept (a read in progress writes under a new generation and takes over in one
// transaction), and which live entry shows which guide channel.
constexpr const char* kGuideSources =
    "CREATE TABLE \"guide_sources\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"playlist_id\" INTEGER NOT NULL REFERENCES playlists (id) ON DELETE CASCADE, "
    "\"origin\" TEXT NOT NULL, \"url\" TEXT NOT NULL, \"position\" INTEGER NOT NULL, "
    "\"generation\" INTEGER NOT NULL DEFAULT 0, \"etag\" TEXT NULL, \"last_modified\" TEXT NULL, "
    "\"body_hash\" TEXT NULL, \"checked_at\" INTEGER NULL, \"loaded_at\" INTEGER NULL, "
    "\"error\" TEXT NULL, UNIQUE (\"playlist_id\", \"url\"))";
constexpr const char* kGuideChannels =
    "CREATE TABLE \"guide_channels\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
    "\"source_id\" INTEGER NOT NULL REFERENCES guide_sources (id) ON DELETE CASCADE, "
    "\"generation\" INTEGER NOT NULL, \"channel_id\" TEXT NOT NULL, \"names\" TEXT NOT NULL, "
    "\"icon\" TEXT NULL)";
constexpr const char* kGuideProgrammes =
    "CREATE TABLE \"guide_programmes\" (\"channel_ref\" INTEGER NOT NULL REFERENCES guide_channels (id) "
    "ON DELETE CASCADE, \"start\" INTEGER NOT NULL, \"stop\" INTEGER NULL, \"title\" TEXT NOT NULL, "
    "\"sub_title\" TEXT NULL, \"description\" TEXT NULL, \"categories\" TEXT NULL, \"icon\" TEXT NULL, "
    "\"episode_num\" TEXT NULL, PRIMARY KEY (\"channel_ref\", \"start\")) WITHOUT ROWID";
constexpr const char* kGuideMatches =
    "CREATE TABLE \"guide_matches\" (\"playlist_id\" INTEGER NOT NULL REFERENCES playlists (id) ON DELETE "
    "CASCADE, \"item_key\" TEXT NOT NULL, \"channel_ref\" INTEGER NOT NULL REFERENCES guide_channels (id) "
    "ON DELETE CASCADE, PRIMARY KEY (\"playlist_id\", \"item_key\")) WITHOUT ROWID";
// Programmes the user wants to be told of, by the entry's key (kept across imports of the playlist).
constexpr const char* kGuideReminders =
    "CREATE TABLE \"guide_reminders\" (\"playlist_id\" INTEGER NOT NULL REFERENCES playlists (id) ON DELETE "
    "CASCADE, \"item_key\" TEXT NOT NULL, \"start\" INTEGER NOT NULL, \"stop\" INTEGER NOT NULL, \"title\" "
    "TEXT NOT NULL, \"channel_name\" TEXT NOT NULL, PRIMARY KEY (\"playlist_id\", \"item_key\", "
    "\"start\")) WITHOUT ROWID";
constexpr const char* kGuideIndexes[] = {
    "CREATE INDEX guide_channels_by_source ON guide_channels (source_id, generation)",
    "CREATE INDEX guide_matches_by_channel ON guide_matches (channel_ref)",
};

constexpr const char* kIndexes[] = {
    "CREATE INDEX categories_by_kind ON categories (playlist_id, kind, sort_index)",
    "CREATE INDEX items_by_kind ON media_items (kind, playlist_id, sort_index)",
    "CREATE INDEX items_by_category ON media_items (category_id, sort_index)",
    "CREATE INDEX items_by_name ON media_items (kind, name_normalized)",
    "CREATE INDEX items_by_key ON media_items (item_key)",
};
constexpr const char* kItemsByKey = kIndexes[4];

void exec(SqlConnection& c, const QByteArray& sql) {
    c.execScript(sql);
}

void createIndexes(SqlConnection& c) {
    for (const char* sql : kIndexes)
        exec(c, sql);
}

void createGuideTables(SqlConnection& c) {
    for (const char* sql : {kGuideSources, kGuideChannels, kGuideProgrammes, kGuideMatches})
        exec(c, sql);
    for (const char* sql : kGuideIndexes)
        exec(c, sql);
}

void createLockTables(SqlConnection& c) {
    for (const char* sql : {kLockedCategories, kLockedEntries, kOfferedCategories})
        exec(c, sql);
    // The lock rule finds the locked categories' rows by kind and name once per statement; without
    // this SQLite builds a temporary index for it every time.
    exec(c, "CREATE INDEX categories_by_name ON categories (kind, name)");
}

void upgradeFromBefore2(SqlConnection& c) {
    // So old that nothing but the settings is worth keeping.
    for (const char* table : {"seen_entries", "channel_order", "hidden_channels", "hidden_categories",
                              "watch_history", "favorites", "media_items", "categories", "playlists"}) {
        exec(c, QByteArray("DROP TABLE IF EXISTS \"") + table + '"');
    }
    for (const char* sql : {kPlaylists, kCategories, kMediaItems, kFavorites, kWatchHistory,
                            kHiddenCategories, kHiddenChannels, kChannelOrder, kSeenEntries})
        exec(c, sql);
    createIndexes(c);
    // Version 1 always had settings; a file without them would fail every later read.
    exec(c, QByteArray(kSettings).replace("CREATE TABLE", "CREATE TABLE IF NOT EXISTS"));
}

void upgradeFrom2To5(SqlConnection& c, int from) {
    if (from == 2)
        exec(c, "ALTER TABLE \"media_items\" ADD COLUMN \"added\" INTEGER NULL");
    if (from < 4) {
        exec(c, "DROP TABLE IF EXISTS \"favorites\"");
        exec(c, kFavorites);
    } else if (from == 4) {
        exec(c, "ALTER TABLE \"favorites\" ADD COLUMN \"position\" INTEGER NOT NULL DEFAULT 0");
    }
    if (from < 5) {
        exec(c, "DROP TABLE IF EXISTS \"watch_history\"");
        exec(c, kWatchHistory);
        exec(c, kHiddenCategories);
    } else if (from == 5) {
        exec(c, "ALTER TABLE \"hidden_categories\" ADD COLUMN \"is_new\" INTEGER NOT NULL DEFAULT 0 "
                "CHECK (\"is_new\" IN (0, 1))");
    }
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"remote_id\" INTEGER NULL");
    exec(c, "ALTER TABLE \"media_items\" ADD COLUMN \"item_key\" TEXT NULL");
    exec(c, kItemsByKey);
    exec(c, kHiddenChannels);
    exec(c, kChannelOrder);
    exec(c, kSeenEntries);
    ops::fillItemKeys(c);
    ops::markAllSeen(c);
}

// Version 9: the archive facts of live entries and the provider's clock of a playlist, for playing past
// programmes.
void addCatchupColumns(SqlConnection& c) {
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"server_time_zone\" TEXT NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"server_utc_offset\" INTEGER NULL");
    exec(c, "ALTER TABLE \"media_items\" ADD COLUMN \"catchup_mode\" TEXT NULL");
    exec(c, "ALTER TABLE \"media_items\" ADD COLUMN \"catchup_source\" TEXT NULL");
    exec(c, "ALTER TABLE \"media_items\" ADD COLUMN \"catchup_days\" INTEGER NULL");
}

// Version 11: what a playlist's list looked like when it was last read (to ask whether it changed),
// and its refresh schedule with the last scheduled refresh's time and failure.
void addRefreshColumns(SqlConnection& c) {
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"list_etag\" TEXT NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"list_last_modified\" TEXT NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"list_hash\" TEXT NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"refresh_every\" INTEGER NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"refreshed_at\" INTEGER NULL");
    exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"refresh_error\" TEXT NULL");
}

} // namespace

int userVersion(SqlConnection& c) {
    auto stmt = c.prepare("PRAGMA user_version");
    return stmt.step() ? int(stmt.int64(0)) : 0;
}

void createAll(SqlConnection& c) {
    for (const char* sql : {kPlaylists, kCategories, kMediaItems, kFavorites, kWatchHistory,
                            kHiddenCategories, kHiddenChannels, kChannelOrder, kSeenEntries, kSettings})
        exec(c, sql);
    createIndexes(c);
    createGuideTables(c);
    exec(c, kGuideReminders);
    createLockTables(c);
}

void upgrade(SqlConnection& c, int from) {
    if (from < 2)
        upgradeFromBefore2(c);
    else if (from == 6)
        exec(c, "ALTER TABLE \"playlists\" ADD COLUMN \"remote_id\" INTEGER NULL");
    else if (from < 6)
        upgradeFrom2To5(c, from);
    if (from < 8)
        createGuideTables(c);
    // Before version 2 the tables were made anew above, already in their current form.
    if (from >= 2 && from < 9)
        addCatchupColumns(c);
    if (from < 10)
        exec(c, kGuideReminders);
    if (from >= 2 && from < 11)
        addRefreshColumns(c);
    if (from < 12)
        createLockTables(c);
}

void dropCatalogIndexes(SqlConnection& c) {
    for (const char* name :
         {"items_by_kind", "items_by_category", "items_by_name", "items_by_key", "items_page_provider",
          "items_page_name", "items_page_newest", "items_page_rating", "items_by_category_kind"})
        exec(c, QByteArray("DROP INDEX IF EXISTS ") + name);
}

void createCatalogIndexes(SqlConnection& c) {
    for (const char* sql : kIndexes) {
        if (QByteArray(sql).contains(" ON media_items "))
            exec(c, sql);
    }
    ensureQueryIndexes(c);
}

namespace {

// One index per page order: the order's terms, then the rowid that breaks ties, then the category
// the hiding filter reads, so skipping to a far page never visits the table rows it skips (hidden
// channels are excluded by row id). The name index also holds the rating, for the unrated part of
// the rating order; the rating index holds only rated entries.
constexpr std::pair<const char*, const char*> kQueryIndexes[] = {
    {"items_page_provider",
     "CREATE INDEX items_page_provider ON media_items (kind, playlist_id, sort_index, id, category_id)"},
    {"items_page_name",
     "CREATE INDEX items_page_name ON media_items (kind, name_normalized, id, category_id, rating)"},
    {"items_page_newest", "CREATE INDEX items_page_newest ON media_items (kind, added DESC, "
                          "CAST(external_id AS INTEGER) DESC, id, category_id)"},
    {"items_page_rating", "CREATE INDEX items_page_rating ON media_items (kind, rating DESC, "
                          "name_normalized, id, category_id) WHERE rating IS NOT NULL"},
    // Counts the entries of a kind in hidden categories without reading their rows.
    {"items_by_category_kind", "CREATE INDEX items_by_category_kind ON media_items (category_id, kind)"},
};

std::optional<QString> storedIndex(SqlConnection& c, const char* name) {
    auto stored = c.prepare("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?1");
    stored.bindAll(QByteArray(name));
    return stored.step() ? stored.optText(0) : std::nullopt;
}

bool queryIndexesCurrent(SqlConnection& c) {
    for (const auto& [name, sql] : kQueryIndexes) {
        if (storedIndex(c, name) != QString::fromUtf8(sql))
            return false;
    }
    return true;
}

bool isReadOnlyFailure(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

// Whether the file takes a change. A file the system refuses to open for writing is opened read-only
// by SQLite; a writable file in a directory that refuses new files fails at the first change of a
// transaction, which needs the rollback journal beside it. So: rewrite a header field with its own
// value, then roll back. Other failures (another program holding a lock) say nothing about it.
bool probeWritable(SqlConnection& c, int version) {
    if (sqlite3_db_readonly(c.handle(), "main") == 1)
        return false;
    try {
        c.begin();
        c.execScript(QByteArray("PRAGMA user_version = ") + QByteArray::number(version));
        c.rollback();
        return true;
    } catch (const StoreError& error) {
        c.rollback();
        return !isReadOnlyFailure(error.code());
    }
}

} // namespace

void ensureQueryIndexes(SqlConnection& c) {
    // Stores made by earlier versions may hold other forms under these names; those are replaced
    // (once, when the store is opened), since the page queries rely on what the current forms hold.
    for (const auto& [name, sql] : kQueryIndexes) {
        const std::optional<QString> current = storedIndex(c, name);
        if (current == QString::fromUtf8(sql))
            continue;
        if (current)
            exec(c, QByteArray("DROP INDEX ") + name);
        exec(c, sql);
    }
    // Searching a kind with rare words reads its whole name index; a larger cache keeps those pages
    // in memory between calls.
    exec(c, "PRAGMA cache_size = -32768");
}

namespace {

void refuseNewer(SqlConnection& c, int version) {
    if (version > kSchemaVersion) {
        throw StoreError(SQLITE_ERROR,
                         QStringLiteral("Die Datenbank „%1“ stammt von einer neueren Version des "
                                        "Programms (Schema %2, unterstützt bis %3).")
                             .arg(c.path())
                             .arg(version)
                             .arg(kSchemaVersion));
    }
}

} // namespace

namespace {

void createSessionTables(SqlConnection& c) {
    // Whether the parental lock is open, for this connection only (a temporary table, so it starts
    // closed at every start and a read-only file takes it too). The filters read it in SQL, and
    // changing it is a write that re-runs the watches that read it.
    exec(c, "CREATE TEMP TABLE IF NOT EXISTS lock_state (open INTEGER NOT NULL)");
    exec(c, "INSERT INTO lock_state (open) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM lock_state)");
}

} // namespace

bool open(SqlConnection& c) {
    // The first read also tells whether the file is a database at all; nothing is written before.
    const int version = userVersion(c);
    refuseNewer(c, version);
    // A new file is created right away; failing that is the error to show.
    const bool writable = version == 0 || probeWritable(c, version);
    if (!writable && (version < kSchemaVersion || !queryIndexesCurrent(c))) {
        throw StoreError(SQLITE_READONLY,
                         QStringLiteral("Sie ist schreibgeschützt, muss für diese Version des Programms "
                                        "aber umgestellt werden. Mit Schreibrechten für die Datei und "
                                        "ihren Ordner lässt sich das Programm starten."));
    }
    c.setWritable(writable);
    migrate(c);
    ensureQueryIndexes(c);
    createSessionTables(c);
    return writable;
}

void migrate(SqlConnection& c) {
    const int version = userVersion(c);
    refuseNewer(c, version);
    if (version == kSchemaVersion)
        return;
    // Fixed when the file is created. Catalog imports and page queries read the table and its indexes
    // from end to end; larger pages make those reads a quarter as many calls into the system.
    if (version == 0)
        exec(c, "PRAGMA page_size = 16384");
    c.begin();
    try {
        if (version == 0)
            createAll(c);
        else
            upgrade(c, version);
        exec(c, QByteArray("PRAGMA user_version = ") + QByteArray::number(kSchemaVersion));
        c.commit();
    } catch (...) {
        c.rollback();
        throw;
    }
}

} // namespace koru42::schema
