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
