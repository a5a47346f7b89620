/*
 * Tests CatalogImporter on M3U lists parsed in memory and written to a fresh store from
 * StoreFixture. The cases cover a first import, a re-import that keeps the user's rows and hides
 * only what is new, empty and separator-only lists, and a disk failure on the bulk path. They also
 * cover other playlists surviving a bulk re-import, thousands grouping, and archive facts with the
 * server's clock. Each case builds a SourceConfig with m3uSource, a list with smallList or by
 * hand, and passes both through import(), which waits on importParsed. The expectations read the
 * store's tables directly with SQL.
 */
#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "CatchupAddress.h"
#include "Localization.h"
#include "M3uParser.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// The URL carries surrounding spaces so that the tests can see it stored trimmed. An empty name
// ends up stored as "M3U-Link", and an empty guide address lets the list's url-tvg stand.
SourceConfig m3uSource(const QString& name = QString(), const QString& epg = QString()) {
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = name;
    config.url = QStringLiteral("  http://lists.example/tv.m3u ");
    config.epgUrl = epg;
    return config;
}

// A small list: two live groups, a movie group, a separator, and an entry without a group.
QByteArray smallList(bool withNews2 = false) {
    // The header starts with a UTF-8 byte order mark and ends in CRLF, while the entries use plain
    // LF. The starred line is a separator: parsed, but not stored as a channel. The entry without
    // tvg-id is keyed by its stream URL, and the /movie/ path is stored as a movie.
    QByteArray text = "\xEF\xBB\xBF#EXTM3U url-tvg=\"http://guide.example/e.xml\"\r\n"
                      "#EXTINF:-1 tvg-id=\"ard\" group-title=\"Nachrichten\",Das Erste\nhttp://x/live/1.ts\n"
                      "#EXTINF:-1 group-title=\"Sport\",★★★ SPORT ★★★\nhttp://x/live/sep.ts\n"
                      "#EXTINF:-1 tvg-id=\"s1\" group-title=\"Sport\",Sport Eins\nhttp://x/live/2.ts\n"
                      "#EXTINF:-1 group-title=\"Kino\",Film Über Alles (2001)\nhttp://x/movie/u/p/5.mkv\n"
                      "#EXTINF:-1,Ohne Gruppe\nhttp://x/live/3.ts\n";
    // Adds a group and a channel not seen before, for re-imports that must hide both as new.
    if (withNews2)
        text += "#EXTINF:-1 tvg-id=\"neu\" group-title=\"Neu Hier\",Neuer Kanal\nhttp://x/live/9.ts\n";
    return text;
}

// playlistId nullopt creates a new playlist row; a value re-imports into that row. Progress texts
// are collected only when a list is passed.
ImportSummary import(StoreFixture& f, const SourceConfig& config, const QByteArray& list,
                     std::optional<qint64> playlistId = std::nullopt, QStringList* progress = nullptr,
                     ImportOptions options = {}) {
    CatalogImporter importer(f.db(), std::move(options));
    return await(importer.importParsed(
        config, parseM3u(QByteArrayView(list)),
        [progress](const QString& text) {
            if (progress)
                progress->append(text);
        },
        playlistId));
}

} // namespace

// Starts from the demo catalog so the first real import has to remove it.
TEST(Importer, FirstImportStoresPlaylistCategoriesAndEntries) {
    StoreFixture f;
    await(f.db().ensureDemoCatalog());
    QStringList progress;
    const ImportSummary summary = import(f, m3uSource(), smallList(), std::nullopt, &progress);

    // Three live entries remain out of four live-looking ones: Das Erste, Sport Eins and Ohne
    // Gruppe, with the separator left out.
    EXPECT_EQ(summary.live, 3);
    EXPECT_EQ(summary.movies, 1);
    EXPECT_EQ(summary.series, 0);
    EXPECT_EQ(summary.describe(), QStringLiteral("3 Sender · 1 Filme · 0 Serien"));
    // The progress text counts five parsed entries, separator included, while the summary counts
    // only what was stored.
    EXPECT_EQ(progress, QStringList{"Speichere 5 Einträge …"});

    // With no name given, the row is named M3U-Link. The URL is stored trimmed and the guide
    // address comes from the header's url-tvg. Username stays NULL and last_sync is set.
    EXPECT_EQ(
        f.column("SELECT id || '|' || name || '|' || kind || '|' || url || '|' || COALESCE(epg_url, '-') || "
                 "'|' || COALESCE(username, '-') || '|' || (last_sync IS NOT NULL) FROM playlists"),
        QStringList{QString::number(summary.playlistId) +
                    "|M3U-Link|m3u|http://lists.example/tv.m3u|http://guide.example/e.xml|-|1"});
    // Categories get one running sort_index across kinds in order of first appearance. The
    // groupless entry creates no category.
    EXPECT_EQ(f.column("SELECT kind || ':' || name || ':' || sort_index FROM categories ORDER BY sort_index"),
              (QStringList{"live:Nachrichten:0", "live:Sport:1", "movie:Kino:2"}));
    // sort_index holds position times 65536 within its kind. Sport Eins is live position 1
    // (sort_index 65536), because the separator takes no position. Normalized names are lowercased
    // with marks removed, so Über becomes uber.
    EXPECT_EQ(
        f.column(
            "SELECT m.kind || ':' || (m.sort_index / 65536) || ':' || m.name || ':' || m.name_normalized || "
            "':' || COALESCE(c.name, '-') || ':' || m.item_key FROM media_items m LEFT JOIN categories c ON "
            "c.id = m.category_id ORDER BY m.kind, m.sort_index"),
        (QStringList{
            "live:0:Das Erste:das erste:Nachrichten:live|ard", "live:1:Sport Eins:sport eins:Sport:live|s1",
            "live:2:Ohne Gruppe:ohne gruppe:-:live|http://x/live/3.ts",
            "movie:0:Film Über Alles (2001):film uber alles (2001):Kino:movie|http://x/movie/u/p/5.mkv"}));
    // The demo is gone for good and nothing of a first import counts as new.
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("had_real_playlist"))), QStringLiteral("1"));
    // The demo playlist is deleted by the import itself.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists WHERE kind = 'demo'"), 0);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM hidden_categories") +
                  f.scalar("SELECT count(*) FROM hidden_channels"),
              0);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM seen_entries"), 3 + 3);
}

// Typed name and guide address are stored trimmed, and the typed guide address wins over the
// list's url-tvg.
TEST(Importer, NamesAndGuideAddressFollowWhatTheUserTyped) {
    StoreFixture f;
    import(f, m3uSource(QStringLiteral("  Meine Liste "), QStringLiteral(" http://typed/guide.xml ")),
           smallList());
    EXPECT_EQ(f.column("SELECT name || '|' || epg_url FROM playlists"),
              QStringList{"Meine Liste|http://typed/guide.xml"});
}

TEST(Importer, ReImportKeepsTheRowAndTheUsersEntriesAndHidesOnlyWhatIsNew) {
    StoreFixture f;
    const qint64 id = import(f, m3uSource(), smallList()).playlistId;
    // The remote id is set by hand so the re-import can be seen to leave it as it was.
    f.exec("UPDATE playlists SET remote_id = 77");
    // Favorites, watch history and channel order refer to entries only by item_key, so they
    // survive a re-import as long as the keys stay the same.
    f.exec("INSERT INTO favorites (item_key, added_at, position) VALUES ('live|ard', 0, 1)");
    f.exec("INSERT INTO watch_history (item_key, last_watched, position_ms) VALUES "
           "('movie|http://x/movie/u/p/5.mkv', "
           "0, 300000)");
    f.exec("INSERT INTO channel_order (scope, item_key, position) VALUES ('all', 'live|s1', 0)");
    await(f.db().curation().setChannelsHidden({QStringLiteral("live|http://x/live/3.ts")}, true));

    // The same source again: nothing new, everything the user set still applies.
    EXPECT_EQ(import(f, m3uSource(), smallList(), id).playlistId, id);
    EXPECT_EQ(f.column("SELECT id || '|' || remote_id FROM playlists"),
              QStringList{QString::number(id) + "|77"});
    EXPECT_EQ(await(f.db().userLists().favoriteItems(MediaKind::live)).size(), 1);
    EXPECT_TRUE(await(f.db().userLists().hasContinue(MediaKind::movie)));
    // The channel_order row for scope 'all' puts Sport Eins first in provider order, ahead of Das
    // Erste.
    EXPECT_EQ(await(f.db().catalog().itemsPage(MediaKind::live, 0, 10, std::nullopt, SortMode::Provider))
                  .first()
                  .name,
              QStringLiteral("Sport Eins"));
    // The channel hidden by the user stays hidden, with is_new 0, because the user chose it.
    EXPECT_EQ(f.column("SELECT item_key || '|' || is_new FROM hidden_channels"),
              QStringList{"live|http://x/live/3.ts|0"});
    EXPECT_EQ(f.scalar("SELECT count(*) FROM hidden_categories"), 0);

    // The provider adds a category with a channel: both arrive hidden and new.
    import(f, m3uSource(), smallList(true), id);
    EXPECT_EQ(f.column("SELECT kind || '|' || name || '|' || is_new FROM hidden_categories"),
              QStringList{"live|Neu Hier|1"});
    EXPECT_EQ(f.column("SELECT item_key || '|' || is_new FROM hidden_channels ORDER BY item_key"),
              (QStringList{"live|http://x/live/3.ts|0", "live|neu|1"}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM categories"), 4);
}

// A list with only a header is refused with an ImportException carrying the German message, and no
// playlist row is written.
TEST(Importer, EmptyAndSeparatorOnlyLists) {
    StoreFixture f;
    try {
        import(f, m3uSource(), "#EXTM3U\n");
        FAIL() << "an empty list must fail";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Die Playlist ist leer – keine Sender, Filme oder Serien gefunden."));
    }
    EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists"), 0);

    // Separators alone are not an empty list: the import succeeds with a playlist row but no
    // entries.
    const ImportSummary summary = import(
        f, m3uSource(), "#EXTINF:-1,##### DE #####\nhttp://x/1.ts\n#EXTINF:-1,=== x ===\nhttp://x/2.ts\n");
    EXPECT_EQ((std::tuple{summary.live, summary.movies, summary.series}), (std::tuple{0, 0, 0}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists"), 1);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 0);
}

TEST(Importer, AFailureInTheMiddleOfTheEntriesLeavesThePreviousCatalog) {
    StoreFixture f;
    QByteArray big = "#EXTM3U\n";
    // 21000 entries in seven groups (i % 7), enough to take the bulk path.
    for (int i = 0; i < 21000; ++i) // large enough for the bulk path that rebuilds the page indexes
        big += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"G" +
               QByteArray::number(i % 7) + "\",Kanal " + QByteArray::number(i) + "\nhttp://x/live/" +
               QByteArray::number(i) + ".ts\n";
    const qint64 id = import(f, m3uSource(), big).playlistId;
    f.exec("INSERT INTO favorites (item_key, added_at, position) VALUES ('live|c5', 0, 1)");
    // Row ids are compared as one joined string, so any row written anew would show as different.
    const QStringList before =
        f.column("SELECT group_concat(id) FROM (SELECT id FROM media_items ORDER BY id)");
    const QStringList indexes = f.column("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");

    // The disk "fills up" at the 17 000th entry of the re-import, which writes every row anew.
    f.exec("CREATE TEMP TRIGGER full_disk BEFORE INSERT ON media_items WHEN NEW.sort_index = 17000 * 65536 "
           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    // replaceAll rewrites every row; the trigger's abort surfaces as a StoreError.
    EXPECT_THROW(import(f, m3uSource(QStringLiteral("Neu")), big + "#EXTINF:-1,X\nhttp://x/live/x.ts\n", id,
                        nullptr, {.replaceAll = true}),
                 StoreError);
    EXPECT_EQ(f.column("SELECT group_concat(id) FROM (SELECT id FROM media_items ORDER BY id)"), before);
    // The bulk path drops indexes, so the same index names afterwards show the rollback restored
    // them.
    EXPECT_EQ(f.column("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), indexes);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM categories"), 7);
    // The playlist keeps its old name, not the re-import's "Neu".
    EXPECT_EQ(f.column("SELECT name FROM playlists"), QStringList{"M3U-Link"});
    EXPECT_EQ(await(f.db().userLists().favoriteItems(MediaKind::live)).size(), 1);
}

// A large catalog takes the bulk path (indexes dropped and rebuilt, the old rows deleted without
// index upkeep); another playlist's entries must come through it untouched, indexes included.
TEST(Importer, BulkReimportKeepsOtherPlaylistsAndEveryIndex) {
    StoreFixture f;
    // Index names are taken before any import, so the bulk path has to leave the schema exactly as
    // created.
    const QStringList indexes = f.column("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name");
    import(f, m3uSource(QStringLiteral("Klein")),
           "#EXTINF:-1,Eins\nhttp://y/1.ts\n#EXTINF:-1,Zwei\nhttp://y/2.ts\n");
    QByteArray big = "#EXTM3U\n";
    for (int i = 0; i < 21000; ++i)
        big += "#EXTINF:-1,Kanal " + QByteArray::number(i) + "\nhttp://x/live/" + QByteArray::number(i) +
               ".ts\n";
    const qint64 id = import(f, m3uSource(QStringLiteral("Gross")), big).playlistId;
    import(f, m3uSource(QStringLiteral("Gross")), big + "#EXTINF:-1,Neu\nhttp://x/live/n.ts\n", id, nullptr,
           {.replaceAll = true});

    // The small playlist's two entries survive the bulk delete of the large playlist's rows.
    EXPECT_EQ(f.column("SELECT name FROM media_items WHERE playlist_id <> " + QByteArray::number(id) +
                       " ORDER BY name"),
              (QStringList{"Eins", "Zwei"}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items WHERE playlist_id = " + QByteArray::number(id)),
              21001);
    // Entries are stored many to a statement and the rest one by one: every row in list order, with
    // its own texts, and absent fields as NULL.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items WHERE playlist_id = " + QByteArray::number(id) +
                       " AND name = 'Kanal ' || (sort_index / 65536) AND name_normalized = 'kanal ' || "
                       "(sort_index / 65536) AND stream_url = 'http://x/live/' || (sort_index / 65536) || '.ts' "
                       "AND item_key = 'live|' || stream_url AND logo_url IS NULL AND external_id IS NULL AND "
                       "category_id IS NULL AND id = (SELECT min(id) FROM media_items WHERE playlist_id = " +
                       QByteArray::number(id) + ") + sort_index / 65536"),
              21000);
    // The appended "Neu" entry is the last row, at position 21000.
    EXPECT_EQ(f.column("SELECT name || ':' || (sort_index / 65536) FROM media_items WHERE playlist_id = " +
                       QByteArray::number(id) + " ORDER BY id DESC LIMIT 1"),
              QStringList{"Neu:21000"});
    EXPECT_EQ(f.column("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"), indexes);
    EXPECT_EQ(f.column("PRAGMA integrity_check"), QStringList{"ok"});
}

// Groups of three digits separated by dots; numbers below 1000 stay as they are.
TEST(Importer, GroupedCounts) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1.000"}, {1234567, "1.234.567"}, {300000, "300.000"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(groupThousands(n), QString::fromUtf8(text));
}

// What a list and an account say of their archives goes into the store and comes back on the records,
// where it is enough to build a past programme's address.
TEST(Importer, ArchiveFactsAndTheServersClockAreStoredAndReadBack) {
    // Catchup attributes in the header act as defaults. A overrides them with its own mode, source
    // and days. B inherits shift and 2, and the movie gets none of them.
    StoreFixture f;
    const QByteArray list =
        "#EXTM3U catchup=\"shift\" catchup-days=\"2\"\n"
        "#EXTINF:-1 tvg-id=\"a\" catchup=\"default\" catchup-source=\"http://arc/{utc}.ts\" "
        "catchup-days=\"4\",A\nhttp://x/live/1.ts\n"
        "#EXTINF:-1 tvg-id=\"b\",B\nhttp://x/live/2.ts\n"
        "#EXTINF:-1,Film\nhttp://x/movie/u/p/5.mkv\n";
    import(f, m3uSource(), list);
    EXPECT_EQ(
        f.column("SELECT name || '|' || COALESCE(catchup_mode, '-') || '|' || COALESCE(catchup_source, '-') "
                 "|| '|' || COALESCE(catchup_days, '-') FROM media_items ORDER BY kind, sort_index"),
        (QStringList{"A|default|http://arc/{utc}.ts|4", "B|shift|-|2", "Film|-|-|-"}));
    // An M3U list names no server clock, so both columns stay NULL.
    EXPECT_EQ(
        f.column("SELECT COALESCE(server_time_zone, '-') || '|' || COALESCE(server_utc_offset, '-') FROM "
                 "playlists"),
        QStringList{"-|-"});
    const std::optional<MediaItem> a = await(f.db().catalog().itemByKey(QStringLiteral("live|a")));
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->catchupMode, CatchupMode::defaultMode);
    EXPECT_EQ(a->catchupSource, QStringLiteral("http://arc/{utc}.ts"));
    EXPECT_EQ(a->catchupDays, 4);

    // An Xtream account: the server's clock with the playlist, the archive with the channel.
    SourceConfig account;
    account.kind = SourceKind::xtream;
    account.url = QStringLiteral("http://panel.example:8080");
    account.username = QStringLiteral("u");
    account.password = QStringLiteral("p");
    ParsedCatalog catalog;
    // Zone name plus the offset in seconds: -4 * 3600 = -14400.
    catalog.serverClock = {QStringLiteral("America/New_York"), -4 * 3600};
    ParsedItem& channel = catalog.items.emplaceBack();
    channel.name = "Eins";
    channel.streamUrl = "http://panel.example:8080/live/u/p/101.m3u8";
    channel.externalId = "101";
    channel.catchupMode = CatchupMode::xc;
    channel.catchupDays = 3;
    CatalogImporter importer(f.db());
    const qint64 id = await(importer.importParsed(
                                account, catalog, [](const QString&) {}, std::nullopt))
                          .playlistId;
    const std::optional<Playlist> playlist = await(f.db().userLists().playlistById(id));
    ASSERT_TRUE(playlist.has_value());
    EXPECT_EQ(playlist->serverTimeZone, QStringLiteral("America/New_York"));
    EXPECT_EQ(playlist->serverUtcOffset, -4 * 3600);
    const std::optional<MediaItem> eins = await(f.db().catalog().itemByKey(QStringLiteral("live|101")));
    ASSERT_TRUE(eins.has_value());
    // 2026-03-29 00:30 UTC is 20:30 the evening before in New York.
    constexpr qint64 kStart = 1774744200;
    // The address is built from the account's host, username and password, the timeshift path, 60,
    // the programme's start in the server's local time, and the channel's externalId.
    EXPECT_EQ(catchupAddress(*eins, *playlist, {kStart, kStart + 3600, kStart + 7200}),
              QStringLiteral("http://panel.example:8080/timeshift/u/p/60/2026-03-28:20-30/101.m3u8"));

    // A re-import whose answer names no clock forgets the old one.
    catalog.serverClock = {};
    // The same id with an empty serverClock: the stored clock is cleared rather than kept.
    await(importer.importParsed(
        account, catalog, [](const QString&) {}, id));
    EXPECT_EQ(
        f.column("SELECT COALESCE(server_time_zone, '-') || '|' || COALESCE(server_utc_offset, '-') FROM "
                 "playlists WHERE id = " +
                 QByteArray::number(id)),
        QStringList{"-|-"});
}
