#include "StoreFixture.h"

#include "GuideNames.h"
#include "GuideQueries.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

TEST(GuideNames, MarksOfQualityAndCountryDoNotMatter) {
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"Das Erste", "DE: Das Erste HD", true},
        {"Das Erste", "Das Erste FHD", true},
        {"TRT 1", "|TR| TRT 1 4K", true},
        {"TRT 1", "TR | TRT 1", true},
        {"Sky Sport 1", "Sky Sport 1 (backup)", true},
        {"Sky Sport 1", "SKY SPORT-1 UHD", true},
        {"Show TV", "Show TV |TR|", true},
        {"Kanal Ä", "kanal a", true}, // the catalog's name rule folds letters
        {"Sky Sport 1", "Sky Sport 2", false},
        {"HD", "", true}, // nothing left on either side: both empty, never matched
        {"ZDF", "ZDFneo", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(guideNameKey(QString::fromUtf8(c.a)) == guideNameKey(QString::fromUtf8(c.b)), c.same)
            << c.a << " / " << c.b << ": " << guideNameKey(QString::fromUtf8(c.a)).toStdString() << " / "
            << guideNameKey(QString::fromUtf8(c.b)).toStdString();
    }
    EXPECT_EQ(guideIdKey(u" ARD.de "), guideIdKey(u"ard.DE"));
}

namespace {

// One playlist with live entries, two guide sources of which the first wins, channels with one
// programme each.
void fill(StoreFixture& f) {
    f.exec(
        "INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P', 'm3u', 'http://l');"
        "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index, epg_id, "
        "item_key) VALUES "
        "(1, 'live', 'Das Erste HD', 'das erste hd', 'http://s/1', 0, 'ard.de', 'live|1'),"
        "(1, 'live', 'DE: ZDF', 'de: zdf', 'http://s/2', 1, 'unknown.id', 'live|2'),"
        "(1, 'live', 'Arte', 'arte', 'http://s/3', 2, NULL, 'live|3'),"
        "(1, 'live', 'Nirgends', 'nirgends', 'http://s/4', 3, NULL, 'live|4'),"
        "(1, 'movie', 'Arte', 'arte', 'http://s/5', 0, NULL, 'movie|5');"
        "INSERT INTO guide_sources (id, playlist_id, origin, url, position, generation) VALUES "
        "(1, 1, 'user', 'http://first', 0, 1), (2, 1, 'list', 'http://second', 1, 1);"
        // The first source names ARD by id but calls it differently; ZDF only by name.
        "INSERT INTO guide_channels (id, source_id, generation, channel_id, names) VALUES "
        "(10, 1, 1, 'ARD.DE', 'Erstes Programm'), (11, 1, 1, 'zdf', 'ZDF HD'),"
        // The second source also has Arte and a ZDF: only Arte is taken from it.
        "(20, 2, 1, 'zdf2', 'ZDF'), (21, 2, 1, 'arte', 'ARTE'),"
        // A channel of an older generation that is not the source's own any more.
        "(30, 1, 0, 'old', 'Nirgends');"
        "INSERT INTO guide_programmes (channel_ref, start, stop, title) VALUES "
        "(10, 0, 100, 'a'), (11, 0, 100, 'b'), (20, 0, 100, 'c'), (21, 0, 100, 'd'), (30, 0, 100, 'e');");
}

} // namespace

TEST(GuideStore, ChannelsMatchByIdThenByNameAndTheFirstSourceWins) {
    StoreFixture f;
    fill(f);
    await(f.db().run([](SqlConnection& c) { ops::matchGuide(c, 1); }));
    EXPECT_EQ(f.column("SELECT item_key || '>' || channel_ref FROM guide_matches ORDER BY item_key"),
              (QStringList{"live|1>10", "live|2>11", "live|3>21"}));
    EXPECT_EQ(await(f.db().run([](SqlConnection& c) { return ops::guideChannelCounts(c); })).value(1), 3);
}

TEST(GuideStore, NowAndNextAroundTheClock) {
    StoreFixture f;
    fill(f);
    f.exec("INSERT INTO guide_programmes (channel_ref, start, stop, title) VALUES (10, 100, 200, 'zwei'),"
           "(10, 300, NULL, 'offen')");
    await(f.db().run([](SqlConnection& c) { ops::matchGuide(c, 1); }));
    const struct {
        qint64 now;
        const char* current;
        const char* next;
    } cases[] = {
        {50, "a", "zwei"},          {100, "zwei", "offen"}, // a stop is exclusive
        {250, "-", "offen"},                                // a gap
        {300 + 3600, "offen", "-"},                         // the last programme without an end runs a while
        {300 + 4 * 3600, "-", "-"},
    };
    for (const auto& c : cases) {
        const GuideNowNext nn = await(f.db().guide().nowNext(1, QStringLiteral("live|1"), c.now));
        EXPECT_EQ(nn.now ? nn.now->title : "-", c.current) << c.now;
        EXPECT_EQ(nn.next ? nn.next->title : "-", c.next) << c.now;
    }
    const qint64 firstId = f.scalar("SELECT id FROM media_items WHERE item_key = 'live|1'");
    const auto current = await(f.db().guide().current({firstId, firstId + 3}, 150));
    EXPECT_EQ(current.size(), 1);
    EXPECT_EQ(current.value(firstId).title, "zwei");
}

TEST(GuideStore, SourcesFollowThePlaylistAndGoneOnesTakeTheirGuide) {
    StoreFixture f;
    fill(f);
    await(f.db().run([](SqlConnection& c) {
        ops::setGuideSources(c, 1, {{"list", "http://second"}, {"panel", "http://p/xmltv.php"}});
        ops::matchGuide(c, 1);
    }));
    EXPECT_EQ(f.column("SELECT url || ' ' || position FROM guide_sources ORDER BY position"),
              (QStringList{"http://second 0", "http://p/xmltv.php 1"}));
    EXPECT_EQ(f.column("SELECT DISTINCT source_id FROM guide_channels"), QStringList{"2"});
    EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_programmes"), 2);
    EXPECT_EQ(f.column("SELECT item_key || '>' || channel_ref FROM guide_matches ORDER BY item_key"),
              (QStringList{"live|2>20", "live|3>21"}));
    // Deleting the playlist takes everything of its guide along.
    f.exec("DELETE FROM playlists WHERE id = 1");
    EXPECT_EQ(
        f.scalar("SELECT (SELECT count(*) FROM guide_sources) + (SELECT count(*) FROM guide_channels) + "
                 "(SELECT count(*) FROM guide_programmes) + (SELECT count(*) FROM guide_matches)"),
        0);
}

namespace {

// Three live entries of one playlist: "live|1" with a day of programmes (a gap in it and an open end),
// "live|2" without a guide, "live|3" with one long programme; ids by item key.
QHash<QString, qint64> fillGrid(StoreFixture& f) {
    f.exec(
        "INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P', 'm3u', 'http://l');"
        "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index, "
        "item_key, "
        "catchup_mode, catchup_days) VALUES "
        "(1, 'live', 'Eins', 'eins', 'http://s/1', 0, 'live|1', 'xc', 3),"
        "(1, 'live', 'Zwei', 'zwei', 'http://s/2', 1, 'live|2', NULL, NULL),"
        "(1, 'live', 'Drei', 'drei', 'http://s/3', 2, 'live|3', 'shift', NULL);"
        "INSERT INTO guide_sources (id, playlist_id, origin, url, position, generation) VALUES "
        "(1, 1, 'user', 'http://g', 0, 1);"
        "INSERT INTO guide_channels (id, source_id, generation, channel_id, names) VALUES "
        "(10, 1, 1, 'eins', 'Eins'), (12, 1, 1, 'drei', 'Drei');"
        "INSERT INTO guide_programmes (channel_ref, start, stop, title, description, categories, "
        "episode_num) "
        "VALUES (10, 0, 100, 'a0', NULL, NULL, NULL), (10, 100, 200, 'a1', 'Worum es geht', 'Film\nDrama', "
        "'S1 E2'), (10, 250, 400, 'a2', NULL, NULL, NULL), (10, 400, NULL, 'a3', NULL, NULL, NULL),"
        "(12, 50, 5000, 'c0', NULL, NULL, NULL);"
        "INSERT INTO guide_matches (playlist_id, item_key, channel_ref) VALUES (1, 'live|1', 10), "
        "(1, 'live|3', 12);");
    QHash<QString, qint64> ids;
    for (const QString& row : f.column("SELECT item_key || '=' || id FROM media_items"))
        ids.insert(row.section(u'=', 0, 0), row.section(u'=', 1).toLongLong());
    return ids;
}

QString titles(const QHash<qint64, QList<GuideCell>>& window, qint64 id) {
    QStringList out;
    for (const GuideCell& cell : window.value(id))
        out << cell.title;
    return out.join(u',');
}

} // namespace

TEST(GuideStore, GridWindowHoldsWhatRunsInItAndNothingForChannelsWithoutAGuide) {
    StoreFixture f;
    const QHash<QString, qint64> ids = fillGrid(f);
    const QList<qint64> all{ids.value("live|1"), ids.value("live|2"), ids.value("live|3")};
    const struct {
        qint64 from;
        qint64 to;
        const char* first;
        const char* third;
    } cases[] = {
        {120, 300, "a1,a2", "c0"}, // the programme running at the start comes first
        {100, 200, "a1", "c0"},    // a programme that ends where the window starts is left out
        {210, 240, "", "c0"},      // in a gap: nothing
        {0, 1, "a0", ""},          // before the third channel's first programme
        {450, 10000, "a3", "c0"},  // the open end counts as running for a while
        {20000, 30000, "", ""},    // after the guide
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        const auto window = await(f.db().guide().window(all, c.from, c.to));
        EXPECT_EQ(titles(window, ids.value("live|1")), QString::fromLatin1(c.first));
        EXPECT_FALSE(window.contains(ids.value("live|2")));
        EXPECT_EQ(titles(window, ids.value("live|3")), QString::fromLatin1(c.third));
    }
    const auto window = await(f.db().guide().window({ids.value("live|1")}, 0, 500));
    const QList<GuideCell> expected{
        {0, 100, "a0"}, {100, 200, "a1"}, {250, 400, "a2"}, {400, std::nullopt, "a3"}};
    EXPECT_EQ(window.value(ids.value("live|1")), expected);

    // The focused programme's details come with a call of their own.
    const auto details = await(f.db().guide().programme(ids.value("live|1"), 100));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->description, QStringLiteral("Worum es geht"));
    EXPECT_EQ(details->categories, (QStringList{"Film", "Drama"}));
    EXPECT_EQ(details->episodeNum, QStringLiteral("S1 E2"));
    EXPECT_FALSE(await(f.db().guide().programme(ids.value("live|1"), 101)));

    // The days a grid offers: up to the last programme's start, back as far as the deepest archive
    // (an archive without its days stated reaches the assumed seven).
    const GuideReach reach = await(f.db().guide().reach());
    EXPECT_EQ(reach.lastStart, 400);
    EXPECT_EQ(reach.archiveDays, kUnstatedArchiveDays);
    f.exec("UPDATE media_items SET catchup_mode = NULL WHERE item_key = 'live|3'");
    EXPECT_EQ(await(f.db().guide().reach()).archiveDays, 3);
    // A deeper archive of a channel without a guide has no programmes to show.
    f.exec("UPDATE media_items SET catchup_mode = 'xc', catchup_days = 30 WHERE item_key = 'live|2'");
    EXPECT_EQ(await(f.db().guide().reach()).archiveDays, 3);
}

TEST(GuideStore, RemindersAreKeptByEntryKeyAcrossARestartAndANewCatalogAndGoWithTheirPlaylist) {
    StoreFixture f;
    fillGrid(f);
    const GuideReminder late{1, "live|1", 900, 1000, "Spät", "Eins"};
    const GuideReminder early{1, "live|3", 300, 400, "Früh", "Drei"};
    await(f.db().guide().setReminder(late));
    await(f.db().guide().setReminder(early));
    // Set again: replaced, not doubled.
    await(f.db().guide().setReminder(early));

    QList<QList<GuideReminder>> seen;
    QObject context;
    StoreWatch watch = f.db().guide().watchReminders(&context, [&](QList<GuideReminder> r) { seen << r; });
    waitUntil([&] { return !seen.isEmpty(); });
    EXPECT_EQ(seen.last(), (QList<GuideReminder>{early, late}));

    // A restart: the store opened again.
    watch.cancel();
    f.close();
    EXPECT_EQ(await(f.db().run([](SqlConnection& c) { return ops::guideReminders(c); })),
              (QList<GuideReminder>{early, late}));
    // A new catalog of the playlist: the entries are new rows, the reminders stay by key.
    f.exec("DELETE FROM media_items; INSERT INTO media_items (playlist_id, kind, name, name_normalized, "
           "stream_url, sort_index, item_key) VALUES (1, 'live', 'Eins', 'eins', 'http://s/1', 0, 'live|1')");
    EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_reminders"), 2);

    await(f.db().guide().clearReminder(1, "live|3", 300));
    await(f.db().guide().pruneReminders(999));
    EXPECT_EQ(f.column("SELECT title FROM guide_reminders"), QStringList{"Spät"});
    await(f.db().guide().pruneReminders(1000));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_reminders"), 0);

    await(f.db().guide().setReminder(late));
    f.exec("DELETE FROM playlists");
    EXPECT_EQ(f.scalar("SELECT count(*) FROM guide_reminders"), 0);
}
