/*
 * Integration tests of OnDemandClient and CatalogImporter against LocalProvider, a local server
 * whose answers, failures and account each test sets up and whose request log the tests inspect.
 * Fixture gives each test a fresh store holding one Xtream playlist pointing at that server and
 * one M3U playlist at an unrelated address. It also has helpers that build items and count
 * requests per action. The OnDemand tests cover short guide caching, provider programme lists,
 * movie details and series episodes with localized errors. The ImportRun tests cover M3U and
 * Xtream imports, refreshes that write nothing when unchanged, and refreshes that keep the catalog
 * when an answer is broken.
 */
#include "LocalProvider.h"
#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "Localization.h"
#include "OnDemand.h"
#include "ProviderHttp.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <QThread>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// A store with one Xtream playlist pointing at the local provider and one M3U playlist.
struct Fixture {
    // Member order matters: client is built from store.db(), so store must come first, and the
    // constructor body reads provider.base().
    StoreFixture store;
    LocalProvider provider;
    // Both timeouts are 1500; the series time-out case delays the answer by 3000 ms to run past
    // them.
    OnDemandClient client{store.db(), OnDemandTimeouts{1500, 1500}};
    qint64 xtream = 0;
    qint64 m3u = 0;

    Fixture() {
        const QString base = provider.base();
        // The playlist rows are written straight into the store and their ids awaited; items built
        // by item() refer to these ids, and the client finds the playlist's kind, address and
        // account through them.
        xtream = await(store.db().run([base](SqlConnection& c) {
            return ops::insertRow(c, "playlists",
                                  PlaylistsCompanion{.name = QStringLiteral("X"),
                                                     .kind = QStringLiteral("xtream"),
                                                     .url = base,
                                                     .username = QStringLiteral("user"),
                                                     .password = QStringLiteral("pass")}
                                      .columns());
        }));
        m3u = await(store.db().run([](SqlConnection& c) {
            return ops::insertRow(c, "playlists",
                                  PlaylistsCompanion{.name = QStringLiteral("M"),
                                                     .kind = QStringLiteral("m3u"),
                                                     .url = QStringLiteral("http://127.0.0.1:1/x.m3u")}
                                      .columns());
        }));
    }

    // Only playlist, kind and external id are set; everything else keeps MediaItem's defaults.
    MediaItem item(qint64 playlist, const char* externalId, MediaKind kind) const {
        MediaItem m;
        m.playlistId = playlist;
        m.kind = kind;
        m.externalId = QString::fromUtf8(externalId);
        return m;
    }
    // The local provider's account, as the user enters it.
    SourceConfig xtreamSource() const {
        SourceConfig config;
        config.kind = SourceKind::xtream;
        config.url = provider.base();
        config.username = QStringLiteral("user");
        config.password = QStringLiteral("pass");
        return config;
    }
    // Counts the logged requests that carry this action, so a test can tell a cached answer (count
    // unchanged) from a new request.
    int requestsFor(const QString& action) const {
        int n = 0;
        for (const auto& r : provider.requests())
            n += r.query.value(QStringLiteral("action")) == action ? 1 : 0;
        return n;
    }
};

// Builds one listing with the title base64-encoded and the times as decimal strings of seconds;
// programme("A", 10, 20) gives {"title":"QQ==","start_timestamp":"10","stop_timestamp":"20"}.
QByteArray programme(const QByteArray& title, qint64 start, qint64 stop) {
    return "{\"title\":\"" + title.toBase64() + "\",\"start_timestamp\":\"" + QByteArray::number(start) +
           "\",\"stop_timestamp\":\"" + QByteArray::number(stop) + "\"}";
}

} // namespace

TEST(OnDemand, ShortGuideIsCachedAndEndedProgrammesDrop) {
    Fixture f;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The first programme ends two seconds after now; the second starts then and lasts an hour.
    f.provider.setBody(QStringLiteral("get_short_epg"),
                       "{\"epg_listings\":[" + programme("Gleich vorbei", now - 60, now + 2) + "," +
                           programme("Später", now + 2, now + 3600) + "]}");
    // An M3U channel has no guide and asks nobody.
    EXPECT_TRUE(await(f.client.fetchShortEpg(f.item(f.m3u, "1", MediaKind::live))).isEmpty());
    EXPECT_TRUE(f.provider.requests().isEmpty());

    const MediaItem channel = f.item(f.xtream, "101", MediaKind::live);
    const QList<EpgEntry> first = await(f.client.fetchShortEpg(channel));
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].title, QStringLiteral("Gleich vorbei"));
    const auto request = f.provider.requests().last();
    EXPECT_EQ(request.query.value(QStringLiteral("stream_id")), QStringLiteral("101"));
    // The client is expected to ask for 8 listings and send the program's own user agent.
    EXPECT_EQ(request.query.value(QStringLiteral("limit")), QStringLiteral("8"));
    EXPECT_EQ(request.userAgent(), QString::fromLatin1(kProviderUserAgent));

    // Whole seconds: the first programme ends at most two seconds after `now` was read.
    QThread::msleep(2100);
    // This call must come from the cache, with the action count staying 1, and still leave out the
    // programme that ended during the sleep.
    const QList<EpgEntry> cached = await(f.client.fetchShortEpg(channel));
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].title, QStringLiteral("Später"));
    EXPECT_EQ(f.requestsFor(QStringLiteral("get_short_epg")), 1);

    // A provider that fails gives an empty guide, which is cached like any other.
    f.provider.answerStatus(500, QStringLiteral("get_short_epg"));
    EXPECT_TRUE(await(f.client.fetchShortEpg(f.item(f.xtream, "102", MediaKind::live))).isEmpty());
    EXPECT_TRUE(await(f.client.fetchShortEpg(f.item(f.xtream, "102", MediaKind::live))).isEmpty());
    // Two fetches for channel 102 raise the count only from 1 to 2, so the empty result was
    // cached.
    EXPECT_EQ(f.requestsFor(QStringLiteral("get_short_epg")), 2);
}

// A channel without an XMLTV guide: its programmes come from the panel, which checks the account on
// this call like on every other.
TEST(OnDemand, ProviderProgrammesOfAChannelAndTheAccountCheck) {
    Fixture f;
    // The listings arrive newest first; the result must be sorted by start, so Früher comes first.
    f.provider.setBody(QStringLiteral("get_simple_data_table"),
                       "{\"epg_listings\":[" + programme("Später", 1700003600, 1700007200) + "," +
                           programme("Früher", 1700000000, 1700003600) + "]}");
    const MediaItem channel = f.item(f.xtream, "101", MediaKind::live);
    const QList<CatchupProgramme> listed = await(f.client.providerProgrammes(channel));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].title, QStringLiteral("Früher"));
    EXPECT_EQ(listed[1].start, 1700003600);
    const auto request = f.provider.requests().last();
    EXPECT_EQ(request.query.value(QStringLiteral("action")), QStringLiteral("get_simple_data_table"));
    EXPECT_EQ(request.query.value(QStringLiteral("stream_id")), QStringLiteral("101"));
    // The account travels as query parameters on this action.
    EXPECT_EQ(request.query.value(QStringLiteral("username")), QStringLiteral("user"));
    EXPECT_EQ(request.query.value(QStringLiteral("password")), QStringLiteral("pass"));

    // Films, M3U channels and entries without an id ask nobody.
    const int asked = int(f.provider.requests().size());
    EXPECT_TRUE(await(f.client.providerProgrammes(f.item(f.xtream, "9", MediaKind::movie))).isEmpty());
    EXPECT_TRUE(await(f.client.providerProgrammes(f.item(f.m3u, "1", MediaKind::live))).isEmpty());
    MediaItem noId = channel;
    noId.externalId.reset();
    EXPECT_TRUE(await(f.client.providerProgrammes(noId)).isEmpty());
    EXPECT_EQ(f.provider.requests().size(), asked);

    // A password changed at the panel: the refusal lists nothing.
    f.provider.setAccount(QStringLiteral("user"), QStringLiteral("new"));
    EXPECT_TRUE(await(f.client.providerProgrammes(channel)).isEmpty());
    // The refused call did reach the server: two requests for this action in all.
    EXPECT_EQ(f.requestsFor(QStringLiteral("get_simple_data_table")), 2);
    // A panel that fails lists nothing either.
    f.provider.setAccount(QStringLiteral("user"), QStringLiteral("pass"));
    // The panel now answers this action with HTML instead of JSON.
    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_simple_data_table"));
    EXPECT_TRUE(await(f.client.providerProgrammes(channel)).isEmpty());
}

TEST(OnDemand, MovieDetailsAreKeptOnlyWhenThereAreSome) {
    Fixture f;
    const MediaItem movie = f.item(f.xtream, "9", MediaKind::movie);
    // Duration and year alone count as no details, so the result is empty.
    f.provider.setBody(QStringLiteral("get_vod_info"), R"J({"info":{"duration":"90","year":"2001"}})J");
    EXPECT_TRUE(await(f.client.fetchVodInfo(movie)).isEmpty());
    f.provider.setBody(QStringLiteral("get_vod_info"), R"J({"info":{"plot":"Story","cast":"A, B"}})J");
    // After the call with details, the next call comes from the cache. The two get_vod_info
    // requests are this one and the empty one before it, so the empty result was not cached.
    EXPECT_EQ(await(f.client.fetchVodInfo(movie)).plot, QStringLiteral("Story"));
    EXPECT_EQ(await(f.client.fetchVodInfo(movie)).cast, (QStringList{"A", "B"}));
    EXPECT_EQ(f.requestsFor(QStringLiteral("get_vod_info")), 2);
    EXPECT_EQ(f.provider.requests().last().query.value(QStringLiteral("vod_id")), QStringLiteral("9"));

    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_vod_info"));
    // A new id (10) keeps the cached details of 9 out of play; an unreadable answer gives empty
    // details.
    EXPECT_TRUE(await(f.client.fetchVodInfo(f.item(f.xtream, "10", MediaKind::movie))).isEmpty());
}

TEST(OnDemand, SeriesEpisodesAndEveryFailure) {
    struct Case {
        const char* name;
        std::function<void(LocalProvider&)> setUp;
        bool fromM3u;
        const char* message;
        const char* english; // the user reads it in the interface's language
    };
    // Each case sets up the provider, chooses the M3U or Xtream playlist, and gives the German and
    // English message the SeriesInfoException must carry.
    const Case cases[] = {
        {"not an Xtream playlist", [](LocalProvider&) {}, true,
         "Für diese Serie liefert der Anbieter keine Folgen.",
         "The provider offers no episodes for this series."},
        {"status", [](LocalProvider& p) { p.answerStatus(503, QStringLiteral("get_series_info")); }, false,
         "Der Anbieter meldet einen Fehler (503).", "The provider reports an error (503)."},
        {"time-out",
         [](LocalProvider& p) {
             // The answer is held back 3000 ms, past the client's 1500 timeouts.
             p.setSlowMs(3000);
             p.misbehave(LocalProvider::Misbehaviour::slow, QStringLiteral("get_series_info"));
         },
         false, "Der Anbieter antwortet nicht. Bitte später noch einmal versuchen.",
         "The provider does not answer. Please try again later."},
        {"not JSON",
         [](LocalProvider& p) {
             p.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_series_info"));
         },
         false, "Die Antwort des Anbieters ist unlesbar.", "The provider's answer is unreadable."},
        {"no episodes",
         [](LocalProvider& p) { p.setBody(QStringLiteral("get_series_info"), R"J({"episodes":[]})J"); },
         false, "Zu dieser Serie gibt es keine Folgen.", "This series has no episodes."},
    };
    // Every case runs once per language with a fresh Fixture, so no cached answer or misbehaviour
    // carries over.
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::en}) {
        applyLanguage(language);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            Fixture f;
            c.setUp(f.provider);
            try {
                await(
                    f.client.fetchSeriesInfo(f.item(c.fromM3u ? f.m3u : f.xtream, "77", MediaKind::series)));
                ADD_FAILURE() << "should fail";
            } catch (const SeriesInfoException& e) {
                EXPECT_EQ(e.message(),
                          QString::fromUtf8(language == AppLanguage::de ? c.message : c.english));
            }
        }
    }
    // German is restored for the tests that follow, whose expected texts are German.
    applyLanguage(AppLanguage::de);

    Fixture f;
    // Episodes are grouped by season; an episode without container_extension still counts.
    f.provider.setBody(QStringLiteral("get_series_info"),
                       R"J({"episodes":{"1":[{"id":"5","container_extension":"mkv"},{"id":"6"}]}})J");
    const SeriesInfo info = await(f.client.fetchSeriesInfo(f.item(f.xtream, "77", MediaKind::series)));
    ASSERT_EQ(info.episodes.size(), 2);
    // Episode addresses take the form base/series/username/password/id.extension.
    EXPECT_EQ(info.episodes[0].url, f.provider.base() + QStringLiteral("/series/user/pass/5.mkv"));
    EXPECT_EQ(f.provider.requests().last().query.value(QStringLiteral("series_id")), QStringLiteral("77"));
}

// A list of 100 MB arrives whole: every entry, the last one included, reaches the store.
TEST(ImportRun, HundredMegabyteList) {
    Fixture f;
    // Each filler line is 228 bytes, and 200 of them make about 45.6 KB per entry, so roughly 2300
    // entries fill 100 MiB.
    QByteArray list = "#EXTM3U\n";
    const QByteArray filler = "#EXTVLCOPT:http-user-agent=" + QByteArray(200, 'x') + "\n";
    // Reserving up front avoids repeated reallocation of the growing list.
    list.reserve(100 * 1024 * 1024 + 4096);
    // The size is checked only between entries, so the list always ends with a complete entry.
    for (int i = 0; list.size() < 100 * 1024 * 1024; ++i) {
        list += "#EXTINF:-1,Kanal " + QByteArray::number(i) + "\n";
        for (int k = 0; k < 200; ++k)
            list += filler;
        list += "http://x/live/" + QByteArray::number(i) + ".ts\n";
    }
    const qsizetype entries = list.count("#EXTINF");
    f.provider.setFile(QStringLiteral("/big.m3u"), list);
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.url = QStringLiteral("http://127.0.0.1:%1/big.m3u").arg(f.provider.port());
    CatalogImporter importer(f.store.db());
    const ImportSummary summary = await(importer.run(config, {}, std::nullopt));
    EXPECT_EQ(summary.live, entries);
    // The row with the highest id must be the last entry, "Kanal entries-1", so nothing at the end
    // was lost.
    EXPECT_EQ(f.store.column("SELECT name FROM media_items ORDER BY id DESC LIMIT 1"),
              QStringList{"Kanal " + QString::number(entries - 1)});
}

TEST(ImportRun, M3uLinkWithoutSchemeAndWhatIsNotAList) {
    Fixture f;
    f.provider.setFile(QStringLiteral("/list.m3u"),
                       "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Eins\nhttp://x/1.ts\n"
                       "#EXTINF:-1,Film (2002)\nhttp://x/movie/a/b/2.mp4\n");
    f.provider.setFile(QStringLiteral("/page.html"), "<html><body>Hello</body></html>");
    SourceConfig config;
    config.kind = SourceKind::m3u;
    // The link has no scheme; the import is expected to reach the provider anyway.
    config.url = QStringLiteral("127.0.0.1:%1/list.m3u").arg(f.provider.port());
    QStringList progress;
    CatalogImporter importer(f.store.db());
    const ImportSummary summary = await(importer.run(
        config, [&](const QString& text) { progress << text; }, std::nullopt));
    EXPECT_EQ((std::tuple{summary.live, summary.movies, summary.series}), (std::tuple{1, 1, 0}));
    // Progress arrives in German, in order: loading, entries found, saving.
    EXPECT_EQ(progress, (QStringList{"Lade Liste …", "2 Einträge gefunden", "Speichere 2 Einträge …"}));
    EXPECT_EQ(f.provider.requests().last().userAgent(), QString::fromLatin1(kProviderUserAgent));

    struct Case {
        QString url;
        const char* message;
    };
    // An HTML page and a missing file both read as no M3U list. Blank text and a scheme without a
    // host are invalid links.
    const Case failures[] = {
        {QStringLiteral("http://127.0.0.1:%1/page.html").arg(f.provider.port()),
         "Unter dem Link liegt keine M3U-Liste."},
        {QStringLiteral("   "), "Der Link ist ungültig."},
        {QStringLiteral("http://"), "Der Link ist ungültig."},
        {QStringLiteral("http://127.0.0.1:%1/missing.m3u").arg(f.provider.port()),
         "Unter dem Link liegt keine M3U-Liste."},
    };
    for (const Case& c : failures) {
        config.url = c.url;
        try {
            await(importer.run(config, {}, std::nullopt));
            ADD_FAILURE() << c.url.toStdString();
        } catch (const ImportException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message)) << c.url.toStdString();
        }
    }
    // Only the first import's two entries exist, so the failed runs wrote nothing.
    EXPECT_EQ(f.store.scalar("SELECT count(*) FROM media_items"), 2); // nothing else changed
}

// A refresh of a list that did not change writes nothing: the server answers 304 to the stored
// validators, or (without validators) sends the same bytes, whose hash ends the refresh before parsing.
// A changed list is read again, and a different address is never asked with the old validators.
TEST(ImportRun, ARefreshOfAnUnchangedListWritesNothing) {
    Fixture f;
    const QByteArray list = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Eins\nhttp://x/1.ts\n"
                            "#EXTINF:-1,Zwei\nhttp://x/2.ts\n";
    struct Case {
        const char* name;
        bool validators;
        const char* ask; // the conditional header the second request carries, if any
    };
    // With validators the second request is conditional; without them only identical bytes can
    // show that the list is unchanged.
    for (const Case& c : {Case{"answers 304", true, "If-None-Match"}, Case{"same bytes", false, nullptr}}) {
        SCOPED_TRACE(c.name);
        // Each case has its own path, so the second case starts from a fresh import with no stored
        // validators.
        const QString path = QStringLiteral("/list-%1.m3u").arg(c.validators);
        // Served like any file a host answers with validators (or without).
        f.provider.setGuide(path, {list, c.validators, false});
        SourceConfig config;
        config.kind = SourceKind::m3u;
        config.url = f.provider.base() + path;
        CatalogImporter importer(f.store.db());
        const ImportSummary first = await(importer.run(config, {}, std::nullopt));
        // Concatenates each row's id and key; any rewrite that gave rows new ids would change this
        // text.
        const QStringList rows = f.store.column("SELECT group_concat(id || item_key) FROM media_items WHERE "
                                                "playlist_id = " +
                                                QByteArray::number(first.playlistId));
        // Passing the playlist id makes this run a refresh of that playlist rather than a new
        // import.
        const ImportSummary again = await(importer.run(config, {}, first.playlistId));
        ASSERT_TRUE(again.changes);
        EXPECT_EQ(*again.changes, CatalogChanges{});
        // An unchanged refresh still reports the counts of the stored catalog.
        EXPECT_EQ((std::tuple{again.live, again.movies}), (std::tuple{2, 0}));
        EXPECT_TRUE(again.describe().endsWith(QStringLiteral(" · unverändert")))
            << again.describe().toStdString();
        EXPECT_EQ(f.store.column("SELECT group_concat(id || item_key) FROM media_items WHERE playlist_id = " +
                                 QByteArray::number(first.playlistId)),
                  rows);
        const LocalProvider::Request asked = f.provider.requests().last();
        // With validators the last request must carry one If-None-Match; without them it must
        // carry none.
        EXPECT_EQ(c.ask != nullptr, asked.headers.count(c.ask ? c.ask : "If-None-Match") == 1);

        // Changed: read and written again.
        f.provider.setGuide(path, {list + "#EXTINF:-1,Drei\nhttp://x/3.ts\n", c.validators, false});
        const ImportSummary changed = await(importer.run(config, {}, first.playlistId));
        ASSERT_TRUE(changed.changes);
        // The new live entry Drei shows as one addition in the first slot.
        EXPECT_EQ(changed.changes->added, (std::array<qint64, 3>{1, 0, 0}));
    }
}

// An account whose answers are byte for byte the last import's is neither parsed nor written; one
// changed answer reads the account again, and an edited source is always written.
TEST(ImportRun, ARefreshOfAnUnchangedXtreamAccountWritesNothing) {
    Fixture f;
    SourceConfig config = f.xtreamSource();
    CatalogImporter importer(f.store.db());
    const ImportSummary first = await(importer.run(config, {}, std::nullopt));
    const QByteArray id = QByteArray::number(first.playlistId);
    const QByteArray rowsSql =
        "SELECT group_concat(id || item_key) FROM media_items WHERE playlist_id = " + id;
    const QStringList rows = f.store.column(rowsSql);

    QStringList progress;
    const ImportSummary again = await(importer.run(
        config, [&](const QString& text) { progress << text; }, first.playlistId));
    ASSERT_TRUE(again.changes);
    EXPECT_EQ(*again.changes, CatalogChanges{});
    EXPECT_EQ((std::tuple{again.live, again.movies, again.series}),
              (std::tuple{first.live, first.movies, first.series}));
    EXPECT_TRUE(again.describe().endsWith(QStringLiteral(" · unverändert")))
        << again.describe().toStdString();
    EXPECT_EQ(f.store.column(rowsSql), rows);
    // "gefunden" lines come from parsing, so none may appear when every answer is unchanged.
    for (const QString& line : progress)
        EXPECT_FALSE(line.contains(QStringLiteral("gefunden")))
            << "nothing was parsed: " << line.toStdString();

    // An empty movie list is a readable answer, so every movie of the first import is removed.
    f.provider.setBody(QStringLiteral("get_vod_streams"), "[]");
    const ImportSummary changed = await(importer.run(config, {}, first.playlistId));
    ASSERT_TRUE(changed.changes);
    EXPECT_EQ(changed.changes->removed, (std::array<qint64, 3>{0, first.movies, 0}));

    // The same answers under a new name: the edit is written, not skipped.
    config.name = QStringLiteral("Wohnzimmer");
    await(importer.run(config, {}, first.playlistId));
    // The playlist row carries the new name.
    EXPECT_EQ(f.store.column("SELECT name FROM playlists WHERE id = " + id), QStringList{"Wohnzimmer"});
}

TEST(ImportRun, EntriesWithLocalAddressesAreLeftOutAndCounted) {
    Fixture f;
    f.provider.setFile(QStringLiteral("/mixed.m3u"), "#EXTM3U\n#EXTINF:-1,Datei\nfile:///etc/passwd\n"
                                                     "#EXTINF:-1,Pfad\n/etc/passwd\n"
                                                     "#EXTINF:-1,Quelle\nav://lavfi:sine\n"
                                                     "#EXTINF:-1,Eins\nhttp://x/1.ts\n");
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.url = f.provider.base() + QStringLiteral("/mixed.m3u");
    QStringList progress;
    CatalogImporter importer(f.store.db());
    const ImportSummary summary = await(importer.run(
        config, [&](const QString& text) { progress << text; }, std::nullopt));
    EXPECT_EQ(summary.live, 1);
    // The summary the user reads after the import says it too, not only a passing progress line.
    EXPECT_EQ(summary.describe(),
              QStringLiteral("1 Sender · 0 Filme · 0 Serien · 3 Einträge ohne Netzwerkadresse übersprungen"));
    // The skipped count gets its own progress line between "found" and "saving"; "found" counts
    // only the kept entry.
    EXPECT_EQ(progress,
              (QStringList{"Lade Liste …", "1 Einträge gefunden",
                           "3 Einträge ohne Netzwerkadresse übersprungen", "Speichere 1 Einträge …"}));
    EXPECT_EQ(f.store.column("SELECT stream_url FROM media_items WHERE playlist_id = " +
                             QByteArray::number(summary.playlistId)),
              QStringList{"http://x/1.ts"});
}

TEST(ImportRun, XtreamAccountImportsEveryKindEvenWhenOneAnswerIsNotJson) {
    Fixture f;
    // The series list action answers with HTML; the other kinds still import.
    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_series"));
    SourceConfig config = f.xtreamSource();
    QStringList progress;
    CatalogImporter importer(f.store.db());
    const ImportSummary summary = await(importer.run(
        config, [&](const QString& text) { progress << text; }, std::nullopt));
    EXPECT_GT(summary.live, 0);
    EXPECT_GT(summary.movies, 0);
    EXPECT_EQ(summary.series, 0);
    ASSERT_GE(progress.size(), 8);
    EXPECT_EQ(progress[0], QStringLiteral("Prüfe Zugangsdaten …"));
    EXPECT_EQ(progress[1], QStringLiteral("Lade Live-TV …"));
    EXPECT_EQ(progress[6], QStringLiteral("Serien: die Antwort des Servers ist unlesbar"));
    EXPECT_TRUE(summary.describe().endsWith(
        QStringLiteral(" · 0 Serien · Serien: unvollständig – die Antwort des Servers war unlesbar")))
        << summary.describe().toStdString();
    // The config has no name, so the new playlist, the one besides the fixture's, is called
    // "Xtream Codes".
    EXPECT_EQ(f.store.column("SELECT name FROM playlists WHERE kind = 'xtream' AND id <> " +
                             QByteArray::number(f.xtream)),
              QStringList{"Xtream Codes"});

    // A wrong password fails the whole run with its own message.
    config.password = QStringLiteral("wrong");
    try {
        await(importer.run(config, {}, std::nullopt));
        ADD_FAILURE() << "a wrong password must fail";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Benutzername oder Passwort falsch."));
    }
}

// A refresh whose answer for one kind cannot be read keeps that kind as it was and says so; the other
// kinds are refreshed. Only a readable list, even an empty one, replaces a kind.
TEST(ImportRun, ARefreshKeepsAKindWhoseAnswerIsUnreadable) {
    // Four unreadable answers: an error page, nothing at all, an object where a list belongs, and
    // JSON cut off mid-entry.
    const struct {
        const char* name;
        QByteArray body;
    } answers[] = {
        {"HTML page", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>"},
        {"empty body", ""},
        {"object", "{}"},
        {"truncated", "[{\"stream_id\":1,\"name\":\"Ka"},
    };
    // For movies the category action is the one broken, so an unreadable category answer alone is
    // expected to keep the movie kind.
    const struct {
        MediaKind kind;
        const char* action;
        const char* said;
    } kinds[] = {
        {MediaKind::live, "get_live_streams", "Live-TV: unverändert – die Antwort des Servers war unlesbar"},
        {MediaKind::movie, "get_vod_categories", "Filme: unverändert – die Antwort des Servers war unlesbar"},
        {MediaKind::series, "get_series", "Serien: unverändert – die Antwort des Servers war unlesbar"},
    };
    // Lists each row's id, key and category in id order, so kept ids and categories are compared
    // as well as the rows.
    const auto entriesOf = [](Fixture& f, qint64 playlist, MediaKind kind) {
        return f.store.column(
            "SELECT id || ' ' || item_key || ' ' || coalesce(category_id, '-') FROM media_items "
            "WHERE playlist_id = " +
            QByteArray::number(playlist) + " AND kind = '" + mediaKindName(kind).toUtf8() + "' ORDER BY id");
    };
    for (const auto& k : kinds) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(k.action) + ", " + a.name);
            // A fresh Fixture for each of the twelve pairs of kind and answer, so no broken body
            // carries over.
            Fixture f;
            const SourceConfig config = f.xtreamSource();
            CatalogImporter importer(f.store.db());
            const ImportSummary first = await(importer.run(config, {}, std::nullopt));
            const QStringList before = entriesOf(f, first.playlistId, k.kind);
            ASSERT_FALSE(before.isEmpty());
            std::array<QStringList, 3> othersBefore;
            // othersBefore is indexed by the kind's numeric value.
            for (const MediaKind other : kAllMediaKinds)
                othersBefore[size_t(other)] = entriesOf(f, first.playlistId, other);

            f.provider.setBody(QString::fromLatin1(k.action), a.body);
            const ImportSummary refreshed = await(importer.run(config, {}, first.playlistId));
            EXPECT_EQ(entriesOf(f, first.playlistId, k.kind), before);
            EXPECT_EQ((std::tuple{refreshed.live, refreshed.movies, refreshed.series}),
                      (std::tuple{first.live, first.movies, first.series}));
            // Only the broken kind is reported as unreadable.
            EXPECT_EQ(refreshed.unreadable, QList<MediaKind>{k.kind});
            EXPECT_TRUE(refreshed.describe().endsWith(QStringLiteral(" · ") + QString::fromUtf8(k.said)))
                << refreshed.describe().toStdString();
            for (const MediaKind other : kAllMediaKinds) {
                if (other != k.kind) { // read again unchanged: the rows stay as they were, ids too
                    EXPECT_EQ(entriesOf(f, first.playlistId, other), othersBefore[size_t(other)]);
                }
            }
        }
    }

    // A readable empty list is the provider's word: the kind is emptied.
    Fixture f;
    const SourceConfig config = f.xtreamSource();
    CatalogImporter importer(f.store.db());
    const qint64 playlist = await(importer.run(config, {}, std::nullopt)).playlistId;
    // "[]" is readable, so the series kind is emptied and not reported as unreadable.
    f.provider.setBody(QStringLiteral("get_series"), "[]");
    const ImportSummary emptied = await(importer.run(config, {}, playlist));
    EXPECT_EQ(emptied.series, 0);
    EXPECT_TRUE(emptied.unreadable.isEmpty());
    EXPECT_TRUE(entriesOf(f, playlist, MediaKind::series).isEmpty());

    // Nothing readable at all: the refresh fails and the catalog stays.
    const qint64 entries = f.store.scalar("SELECT count(*) FROM media_items");
    // The three list actions broken at once leave no readable answer.
    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_live_streams"));
    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_vod_streams"));
    f.provider.misbehave(LocalProvider::Misbehaviour::html, QStringLiteral("get_series"));
    try {
        await(importer.run(config, {}, playlist));
        ADD_FAILURE() << "a refresh without one readable answer must fail";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Keine gültige Antwort – ist das wirklich ein Xtream-Server?"));
    }
    // The failed refresh left every row in place.
    EXPECT_EQ(f.store.scalar("SELECT count(*) FROM media_items"), entries);
}

// An M3U list that arrives as an error page or broken off on a refresh changes nothing.
TEST(ImportRun, ARefreshOfAnM3uListThatArrivesBrokenKeepsTheCatalog) {
    const QByteArray list = "#EXTM3U\n#EXTINF:-1 group-title=\"News\",Eins\nhttp://x/1.ts\n"
                            "#EXTINF:-1,Film (2002)\nhttp://x/movie/a/b/2.mp4\n";
    const struct {
        const char* name;
        std::function<void(LocalProvider&)> breakIt;
        const char* message;
    } cases[] = {
        {"HTML page",
         [](LocalProvider& p) {
             p.setFile(QStringLiteral("/list.m3u"), "<html><body>Wartung</body></html>");
         },
         "Unter dem Link liegt keine M3U-Liste."},
        {"broken off", [](LocalProvider& p) { p.misbehave(LocalProvider::Misbehaviour::hangUp); },
         "Server nicht erreichbar – Internet und Host prüfen."},
        {"empty", [](LocalProvider& p) { p.setFile(QStringLiteral("/list.m3u"), ""); },
         "Unter dem Link liegt keine M3U-Liste."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.provider.setFile(QStringLiteral("/list.m3u"), list);
        SourceConfig config;
        config.kind = SourceKind::m3u;
        config.url = f.provider.base() + QStringLiteral("/list.m3u");
        CatalogImporter importer(f.store.db());
        // A first import that succeeds, so there is a catalog to keep.
        const qint64 playlist = await(importer.run(config, {}, std::nullopt)).playlistId;
        const QStringList before = f.store.column("SELECT id || ' ' || name FROM media_items ORDER BY id");
        // The list is then replaced by a page, cut off mid-answer, or emptied before the refresh.
        c.breakIt(f.provider);
        try {
            await(importer.run(config, {}, playlist));
            ADD_FAILURE() << "should fail";
        } catch (const ImportException& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // Names and ids are as before the failed refresh.
        EXPECT_EQ(f.store.column("SELECT id || ' ' || name FROM media_items ORDER BY id"), before);
    }
}
