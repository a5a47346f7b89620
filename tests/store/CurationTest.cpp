/*
 * Checks the write side of curation. It covers hiding categories by kind and name and channels by
 * item key, channel orders per scope, category orders per kind, watchers, and the re-import pass
 * that hides entries never seen before. Most tests start from buildCatalog, shared with
 * CatalogQueriesTest.cpp, and read the curation tables back as text or through catalog pages. The
 * last test makes single rows fail through temporary triggers and checks that every change is all
 * or nothing.
 */
#include "StoreFixture.h"

#include "StoreError.h"

#include <gtest/gtest.h>

#include <functional>

using namespace koru42;
using namespace koru42::test;

namespace koru42::test {
// The shared catalog of the query tests (CatalogQueriesTest.cpp).
void buildCatalog(StoreFixture& f);
QStringList namesOf(const QList<MediaItem>& items);
} // namespace koru42::test

namespace {

// Every curation table as text, to compare before and after a change.
QStringList curationState(StoreFixture& f) {
    // Each row gets a table prefix plus its is_new flag or position, and the union is sorted. Any
    // added, dropped or altered row therefore changes the list.
    return f.column(
        "SELECT 'hc:' || kind || ':' || name || ':' || is_new FROM hidden_categories "
        "UNION ALL SELECT 'hch:' || item_key || ':' || is_new FROM hidden_channels "
        "UNION ALL SELECT 'co:' || scope || ':' || item_key || ':' || position FROM channel_order "
        "UNION ALL SELECT 'seen:' || entry FROM seen_entries ORDER BY 1");
}

QStringList hiddenCategories(StoreFixture& f, const char* kind) {
    // Gives "name:is_new" for one kind, sorted by name; the kind is spliced into the SQL as text.
    return f.column(QByteArray("SELECT name || ':' || is_new FROM hidden_categories WHERE kind = '") + kind +
                    "' ORDER BY name");
}

QStringList hiddenChannels(StoreFixture& f) {
    return f.column("SELECT item_key || ':' || is_new FROM hidden_channels ORDER BY item_key");
}

} // namespace

TEST(Curation, HidingAgainKeepsACategorysNewFlagButClearsAChannels) {
    StoreFixture f;
    buildCatalog(f);
    // Both rows start with is_new 1, so the test can see whether hiding them again resets the
    // flag.
    f.exec("INSERT INTO hidden_categories (kind, name, is_new) VALUES ('movie', 'Action', 1);"
           "INSERT INTO hidden_channels (item_key, is_new) VALUES ('live|n1', 1)");

    await(f.db().curation().setCategoriesHidden(MediaKind::movie, {"Action", "Drama"}, true));
    EXPECT_EQ(hiddenCategories(f, "movie"), (QStringList{"Action:1", "Drama:0"}));
    await(f.db().curation().setChannelsHidden({"live|n1", "live|n2"}, true));
    // n3 is already hidden, by buildCatalog.
    EXPECT_EQ(hiddenChannels(f), (QStringList{"live|n1:0", "live|n2:0", "live|n3:0"}));

    // Unhiding a name that was never hidden raises no error and leaves the other rows alone.
    await(f.db().curation().setCategoriesHidden(MediaKind::movie, {"Action", "Never hidden"}, false));
    EXPECT_EQ(hiddenCategories(f, "movie"), QStringList{"Drama:0"});
    EXPECT_EQ(hiddenCategories(f, "live"), QStringList{"Kids:0"}); // same table, other kind untouched
    await(f.db().curation().setChannelsHidden({"live|n3", "live|n2"}, false));
    EXPECT_EQ(hiddenChannels(f), QStringList{"live|n1:0"});
}

TEST(Curation, HidingIsByNameAcrossPlaylists) {
    StoreFixture f;
    buildCatalog(f);
    await(f.db().curation().setCategoriesHidden(MediaKind::live, {"News"}, true));

    // Both playlists' News categories drop out of the all-list.
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, std::nullopt))),
              (QStringList{"Sport A", "Sport B", "Loose One"}));
    // The count agrees with the page: Sport A, Sport B and Loose One.
    EXPECT_EQ(await(f.db().catalog().countItems(MediaKind::live, std::nullopt)), 3);
}

TEST(Curation, WatchersReEmitAfterChanges) {
    StoreFixture f;
    buildCatalog(f);
    QObject context;
    std::optional<QHash<QString, bool>> categories;
    std::optional<QHash<QString, bool>> channels;
    // Each callback receives a map from hidden name or key to its is_new flag. The first map
    // arrives with no change made, which the first two waits check.
    StoreWatch categoryWatch = f.db().curation().watchHiddenCategories(
        MediaKind::live, &context, [&](QHash<QString, bool> h) { categories = h; });
    StoreWatch channelWatch =
        f.db().curation().watchHiddenChannels(&context, [&](QHash<QString, bool> h) { channels = h; });

    using Map = QHash<QString, bool>;
    // waitUntil lets the event loop run until the callback has delivered the expected map.
    EXPECT_TRUE(waitUntil([&] { return categories == Map{{"Kids", false}}; }));
    EXPECT_TRUE(waitUntil([&] { return channels == Map{{"live|n3", false}}; }));

    // A raw insert, made outside curation, still reaches the watcher. The movie row must not
    // appear in the live map.
    f.exec("INSERT INTO hidden_categories (kind, name, is_new) VALUES ('live', 'Sport', 1), ('movie', "
           "'Drama', 1)");
    EXPECT_TRUE(waitUntil([&] { return categories == Map{{"Kids", false}, {"Sport", true}}; }));
    await(f.db().curation().setChannelsHidden({"live|n7"}, true));
    // A channel hidden through curation arrives with is_new false.
    EXPECT_TRUE(waitUntil([&] { return channels == Map{{"live|n3", false}, {"live|n7", false}}; }));
}

TEST(Curation, ChannelsForEditingIncludeHiddenChannelsInTheScopesOrder) {
    StoreFixture f;
    buildCatalog(f);

    // Category 1's list keeps the "cat:News" placements (n5, n2) first and, unlike itemsPage,
    // includes hidden News 3 in import order.
    EXPECT_EQ(namesOf(await(f.db().curation().channelsForEditing(1))),
              (QStringList{"News 5", "News 2", "News 0", "News 1", "News 3", "News 4", "News 6", "News 7",
                           "News 8", "News 9"}));
    // The all-list: hidden n3 included, hidden category Kids not.
    EXPECT_EQ(namesOf(await(f.db().curation().channelsForEditing(std::nullopt))),
              (QStringList{"News 9", "Sport A", "News 0", "News 1", "News 2", "News 3", "News 4", "News 5",
                           "News 6", "News 7", "News 8", "Sport B", "Loose One", "News 0", "Extra News"}));
}

TEST(Curation, SetChannelOrderReplacesOnlyItsScope) {
    StoreFixture f;
    buildCatalog(f);

    // Category 1 maps to scope "cat:News". Its old n5 and n2 rows go, the new keys get positions 0
    // and 1 from their list order, and the "all" rows stay.
    await(f.db().curation().setChannelOrder(1, {"live|n7", "live|n3"}));
    EXPECT_EQ(
        f.column("SELECT scope || ':' || item_key || ':' || position FROM channel_order ORDER BY scope, "
                 "position"),
        (QStringList{"all:live|n9:0", "all:live|http://s/a:1", "cat:News:live|n7:0", "cat:News:live|n3:1"}));
    // n3 keeps position 1 but is hidden, so a page of three shows News 7, then unplaced News 0 and
    // News 1.
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 3, 1))),
              (QStringList{"News 7", "News 0", "News 1"})); // n3 placed but hidden

    // No category means the "all" scope. Extra News moves to the front, then News 0 of playlist 1
    // follows by import order.
    await(f.db().curation().setChannelOrder(std::nullopt, {"live|x2"}));
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 2, std::nullopt))),
              (QStringList{"Extra News", "News 0"}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM channel_order WHERE scope = 'cat:News'"), 2);
}

TEST(Curation, CategoryOrderIsStoredAsAJsonArray) {
    StoreFixture f;
    // Stored under "category_order_" plus the kind name. The JSON is compact, escapes the inner
    // quotes and keeps "Ä" unescaped.
    await(f.db().curation().setCategoryOrder(MediaKind::series, {"Drama \"Classics\"", "Ä"}));
    EXPECT_EQ(await(f.db().readSetting("category_order_series")), QString(R"(["Drama \"Classics\"","Ä"])"));
    EXPECT_EQ(await(f.db().catalog().categoryOrder(MediaKind::series)),
              (QStringList{"Drama \"Classics\"", "Ä"}));
}

TEST(Curation, ReImportHidesOnlyWhatWasNeverSeen) {
    StoreFixture f;
    buildCatalog(f);
    // Records the current entries as seen, so the next hideNewFromProvider counts only later
    // additions as new.
    await(f.db().markAllSeen()); // the first import
    const QStringList hiddenBefore = hiddenChannels(f);

    // Between imports: the user unhides n3, hides Sport; Extra News disappears.
    await(f.db().curation().setChannelsHidden({"live|n3"}, false));
    await(f.db().curation().setCategoriesHidden(MediaKind::live, {"Sport"}, true));
    f.exec("DELETE FROM media_items WHERE id = 16");

    // The re-import brings Extra News back and adds a movie category, a channel and a live category with a
    // name the user hid already.
    f.exec("INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
           "(9, 1, 'movie', '9', 'Horror', 3), (10, 2, 'live', '10', 'Sport', 1);"
           "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, stream_url, "
           "external_id, sort_index) VALUES "
           "(40, 1, 9, 'movie', 'Scary', 'scary', 'http://m/s', 'm40', 5),"
           "(41, 1, 1, 'live', 'Brand New', 'brand new', 'http://n/new', 'bn', 20),"
           "(42, 2, 4, 'live', 'Extra News', 'extra news', 'http://p2/x', 'x2', 1),"
           "(43, 2, 10, 'live', 'Sport C', 'sport c', 'http://p2/c', 'sc', 2)");
    // Gives the new rows their keys, such as "live|bn" and "live|sc", before the pass reads them.
    await(f.db().fillItemKeys());
    // Horror and the channels Brand New and Sport C are new, so they are hidden with is_new 1.
    // Extra News returns under its seen key "live|x2" and stays visible. n3, unhidden by the user,
    // is not hidden again. Sport keeps its user row with is_new 0, although playlist 2 adds a
    // Sport category.
    await(f.db().curation().hideNewFromProvider());

    EXPECT_EQ(hiddenCategories(f, "movie"), QStringList{"Horror:1"});
    EXPECT_EQ(hiddenCategories(f, "live"), (QStringList{"Kids:0", "Sport:0"})); // the user's row kept
    EXPECT_EQ(hiddenChannels(f), (QStringList{"live|bn:1", "live|sc:1"}));
    EXPECT_NE(hiddenChannels(f), hiddenBefore);
    EXPECT_FALSE(
        namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, 1))).contains("Brand New"));

    // Everything is seen now: running it again changes nothing; an unhidden new channel stays visible.
    await(f.db().curation().setChannelsHidden({"live|bn"}, false));
    // The snapshot includes seen_entries, so a second pass that marked or hid anything more would
    // show up.
    const QStringList settled = curationState(f);
    await(f.db().curation().hideNewFromProvider());
    EXPECT_EQ(curationState(f), settled);
    EXPECT_TRUE(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, 1))).contains("Brand New"));
}

TEST(Curation, AFailedChangeLeavesTheTablesAsTheyWere) {
    const struct {
        const char* label;
        // A temporary trigger that makes one row of the change fail; none when the data itself fails.
        const char* trigger;
        std::function<QCoro::Task<void>(Store&)> change;
    } cases[] = {
        {"duplicate key in a channel order", nullptr,
         [](Store& db) {
             return db.curation().setChannelOrder(1, {"live|n1", "live|n4", "live|n1"});
         }},
        {"second channel to hide fails", "BEFORE INSERT ON hidden_channels WHEN NEW.item_key = 'boom'",
         [](Store& db) {
             return db.curation().setChannelsHidden({"live|n4", "boom"}, true);
         }},
        {"second channel to unhide fails", "BEFORE DELETE ON hidden_channels WHEN OLD.item_key = 'live|n3'",
         [](Store& db) {
             return db.curation().setChannelsHidden({"live|n1", "live|n3"}, false);
         }},
        {"second category to hide fails", "BEFORE INSERT ON hidden_categories WHEN NEW.name = 'boom'",
         [](Store& db) {
             return db.curation().setCategoriesHidden(MediaKind::live, {"Sport", "boom"}, true);
         }},
        {"marking channels seen fails after hiding",
         "BEFORE INSERT ON seen_entries WHEN NEW.entry LIKE 'ch:%'",
         [](Store& db) { return db.curation().hideNewFromProvider(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture for each case, so neither a temp trigger nor a partial change can reach
        // the next case.
        StoreFixture f;
        buildCatalog(f);
        // The unhide case removes n1 before the n3 row fails, so the rollback must bring n1 back
        // with its is_new 1.
        f.exec("INSERT INTO hidden_channels (item_key, is_new) VALUES ('live|n1', 1)");
        // RAISE(ABORT) in the trigger makes the statement touching the matching row fail. Cases
        // without a trigger fail through their data, here the key "live|n1" given twice in one
        // scope.
        if (c.trigger)
            f.exec(QByteArray("CREATE TEMP TRIGGER fail_once ") + c.trigger +
                   " BEGIN SELECT RAISE(ABORT, 'forced failure'); END");
        const QStringList before = curationState(f);

        // Each change must throw StoreError and also undo its earlier rows: n4 hidden, n1
        // unhidden, Sport hidden, or the hiding done before seen entries are written.
        EXPECT_THROW(await(c.change(f.db())), StoreError);
        EXPECT_EQ(curationState(f), before);
    }
}
