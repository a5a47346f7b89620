/*
 * Checks that parental locks on categories and on single entries hide titles from every list while
 * the lock is closed and show them while it is open. buildLockedCatalog adds favourites, watch
 * history and reminders to the shared catalog, then locks categories by kind and name and entries
 * by item key. Each test switches the lock state with setLocksOpen and reads lists through the
 * store. Further tests cover the marking of category chips, live watches, locks kept across a
 * re-import and a reopened store, and the one-time offer of adult-looking category names.
 */
#include "StoreFixture.h"

#include "AdultNames.h"
#include "GuideQueries.h"
#include "GuideRecords.h"
#include "ItemKey.h"
#include "UserLists.h"

#include <gtest/gtest.h>

#include <optional>

using namespace koru42;
using namespace koru42::test;

namespace koru42::test {
// The shared catalog of the query tests (CatalogQueriesTest.cpp).
void buildCatalog(StoreFixture& f);
QStringList namesOf(const QList<MediaItem>& items);
} // namespace koru42::test

namespace {

// The shared catalog with something in every user list: a favourite, a started film, a reminder for
// each channel and film that the locks below take away.
void buildLockedCatalog(StoreFixture& f) {
    buildCatalog(f);
    f.exec("INSERT INTO favorites (item_key, added_at, position) VALUES ('live|http://s/a', 1, 1), "
           "('live|n4', 2, 2), ('live|n5', 3, 3), ('movie|9', 4, 1), ('movie|7', 5, 2), ('series|s1', 6, 1);"
           "INSERT INTO watch_history (item_key, last_watched, position_ms, duration_ms) VALUES "
           "('movie|9', 10, 600000, 6000000), ('movie|7', 20, 600000, 6000000), "
           "('series|s1', 30, 600000, NULL);"
           "INSERT INTO guide_reminders (playlist_id, item_key, start, stop, title, channel_name) VALUES "
           "(1, 'live|http://s/a', 100, 200, 'Match', 'Sport A'), (1, 'live|n4', 100, 200, 'Late', "
           "'News 4'), (1, 'live|n5', 100, 200, 'Early', 'News 5');");
    // Locked: a live category (Sport), a channel (News 4), a film (Film 4) and a series' category.
    await(f.db().curation().setCategoriesLocked(MediaKind::live, {"Sport"}, true));
    // Categories are locked by kind and name, and entries by item key. The locks start closed, so
    // the lists below hide them until setLocksOpen(true).
    await(f.db().curation().setCategoriesLocked(MediaKind::series, {"Shows"}, true));
    await(f.db().curation().setEntriesLocked({"live|n4", "movie|9"}, true));
}

// Reads the stored reminders through ops::guideReminders and keeps only the channel names, in the
// op's order.
QStringList reminderChannels(StoreFixture& f) {
    return await(f.db().run([](SqlConnection& c) {
        QStringList names;
        for (const GuideReminder& r : ops::guideReminders(c))
            names << r.channelName;
        return names;
    }));
}

// Hits flagged as locked are left out, so a title counts as shown only through an unlocked hit.
QStringList shownSearchHits(StoreFixture& f, const QString& text) {
    QStringList names;
    for (const SearchHit& hit : await(f.db().catalog().search(text))) {
        if (!hit.locked)
            names << hit.item.name;
    }
    return names;
}

// Search hits come from four queries whose order is beside the point, so they are compared sorted.
QStringList sorted(QStringList names) {
    names.sort();
    return names;
}

QStringList continueNames(StoreFixture& f, MediaKind kind) {
    return namesOf(await(f.db().run([kind](SqlConnection& c) { return ops::continueItems(c, kind); })));
}

// One list to read, with its expected names in each lock state. read runs against the same fixture
// in every state.
struct ListCase {
    const char* label;
    std::function<QStringList(StoreFixture&)> read;
    QStringList closed; // what shows while the lock is closed
    QStringList open;   // and after the right PIN
};

} // namespace

// Every list that can show a title leaves the locked entries out while the lock is closed, and shows
// them again while it is open; the counts follow the lists.
TEST(Locks, EveryListLeavesLockedEntriesOutWhileClosed) {
    // News 3 is a hidden channel: hidden stays hidden, open or not.
    const QStringList allNews = {"News 0", "News 1", "News 2", "News 4", "News 5",
                                 "News 6", "News 7", "News 8", "News 9"};
    QStringList newsWithout4 = allNews;
    newsWithout4.removeOne("News 4");
    // Returns a reader for the first 100 rows of one catalog page, which is enough for every list
    // here.
    const auto page = [](MediaKind kind, std::optional<qint64> category, SortMode sort) {
        return [=](StoreFixture& f) {
            return namesOf(await(f.db().catalog().itemsPage(kind, 0, 100, category, sort)));
        };
    };
    // The expected lists come from the shared catalog; News 0 is listed twice in the first case.
    // The closed lists drop Sport A and Sport B (locked category), News 4 (locked entry) and Film
    // 4 (locked film).
    const ListCase cases[] = {
        {"live provider order, all (placed and unplaced arms)",
         page(MediaKind::live, std::nullopt, SortMode::Provider),
         {"News 9", "News 0", "News 1", "News 2", "News 5", "News 6", "News 7", "News 8", "Loose One",
          "News 0", "Extra News"},
         {"News 9", "Sport A", "News 0", "News 1", "News 2", "News 4", "News 5", "News 6", "News 7", "News 8",
          "Sport B", "Loose One", "News 0", "Extra News"}},
        {"live by category, locked channel", page(MediaKind::live, 1, SortMode::Az), newsWithout4, allNews},
        {"live by locked category", page(MediaKind::live, 2, SortMode::Provider), {}, {"Sport A", "Sport B"}},
        {"films by name",
         page(MediaKind::movie, std::nullopt, SortMode::Az),
         {"Film 1", "Film 2", "Film 3", "Orphan Film"},
         {"Film 1", "Film 2", "Film 3", "Film 4", "Orphan Film"}},
        {"films by rating (two arms)",
         page(MediaKind::movie, std::nullopt, SortMode::Rating),
         {"Film 3", "Film 1", "Orphan Film", "Film 2"},
         {"Film 3", "Film 1", "Film 4", "Orphan Film", "Film 2"}},
        {"films newest",
         page(MediaKind::movie, std::nullopt, SortMode::Newest),
         {"Film 2", "Film 1", "Orphan Film", "Film 3"},
         {"Film 4", "Film 2", "Film 1", "Orphan Film", "Film 3"}},
        {"series", page(MediaKind::series, std::nullopt, SortMode::Provider), {}, {"Show One"}},
        {"favourites, every kind",
         [](StoreFixture& f) {
             return namesOf(await(f.db().userLists().favoriteItems(MediaKind::live))) +
                    namesOf(await(f.db().userLists().favoriteItems(MediaKind::movie))) +
                    namesOf(await(f.db().userLists().favoriteItems(MediaKind::series)));
         },
         {"News 5", "Film 1"},
         {"Sport A", "News 4", "News 5", "Film 4", "Film 1", "Show One"}},
        {"continue watching",
         [](StoreFixture& f) {
             return continueNames(f, MediaKind::movie) + continueNames(f, MediaKind::series);
         },
         {"Film 1"},
         {"Film 1", "Film 4", "Show One"}},
        {"has something to continue (series)",
         [](StoreFixture& f) {
             // With the lock closed the only started series is hidden, so hasContinue turns false.
             return QStringList{await(f.db().userLists().hasContinue(MediaKind::series)) ? "yes" : "no"};
         },
         {"no"},
         {"yes"}},
        {"reminders", reminderChannels, {"News 5"}, {"News 4", "News 5", "Sport A"}},
        {"search hits",
         [](StoreFixture& f) {
             return sorted(shownSearchHits(f, "sport") + shownSearchHits(f, "film 4") +
                           shownSearchHits(f, "news 4") + shownSearchHits(f, "show"));
         },
         {},
         {"Film 4", "News 4", "Show One", "Sport A", "Sport B"}},
    };
    StoreFixture f;
    buildLockedCatalog(f);
    // Closed, open, then closed again. The last pass checks that closing restores the hidden
    // lists, and not only the first state.
    for (bool open : {false, true, false}) {
        await(f.db().curation().setLocksOpen(open));
        for (const ListCase& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (open ? " (open)" : " (closed)"));
            EXPECT_EQ(c.read(f), open ? c.open : c.closed);
        }
        // The counts are those of the lists, whatever the hiding and the locks.
        const std::pair<MediaKind, std::optional<qint64>> lists[] = {{MediaKind::live, std::nullopt},
                                                                     {MediaKind::live, 1},
                                                                     {MediaKind::live, 2},
                                                                     {MediaKind::movie, std::nullopt},
                                                                     {MediaKind::movie, 6},
                                                                     {MediaKind::series, std::nullopt},
                                                                     {MediaKind::series, 8}};
        // Category 1 is News and 2 is Sport, as the cases above show. Categories 6 and 8 come from
        // the film and series lists of the shared catalog.
        for (const auto& [kind, category] : lists) {
            SCOPED_TRACE((mediaKindName(kind) + (category ? QString::number(*category) : QString("all")))
                             .toStdString());
            // A limit of 1000 exceeds every list here, so the page is the whole list and its
            // length must equal countItems.
            const auto list = await(f.db().catalog().itemsPage(kind, 0, 1000, category, SortMode::Provider));
            EXPECT_EQ(await(f.db().catalog().countItems(kind, category)), int(list.size()));
        }
    }
}

TEST(Locks, ALockedCategoryShowsAsAClosedChip) {
    StoreFixture f;
    buildLockedCatalog(f);
    // Marks each live category that has entries with " (locked)" while its lock is closed. News
    // appears twice, once for each category of that name.
    const auto chips = [&] {
        QStringList out;
        for (const Category& c : await(f.db().catalog().categoriesWithItems(MediaKind::live)))
            out << c.name + (c.locked ? QStringLiteral(" (locked)") : QString());
        return out;
    };
    // Kids is hidden, not locked: hiding still leaves it out.
    EXPECT_EQ(chips(), (QStringList{"News", "Sport (locked)", "News"}));
    // Opening the locks keeps the chips but clears their mark.
    await(f.db().curation().setLocksOpen(true));
    EXPECT_EQ(chips(), (QStringList{"News", "Sport", "News"}));
}

TEST(Locks, WatchesFollowTheLockOpeningAndClosing) {
    StoreFixture f;
    buildLockedCatalog(f);
    QObject context;
    std::optional<QStringList> favourites;
    StoreWatch watch = f.db().userLists().watchFavorites(
        MediaKind::live, &context, [&](QList<MediaItem> items) { favourites = namesOf(items); });
    // The watch reports the current favourites first, then again after each change of lock state
    // or lock set.
    ASSERT_TRUE(waitUntil([&] { return favourites == QStringList{"News 5"}; }));
    await(f.db().curation().setLocksOpen(true));
    EXPECT_TRUE(waitUntil([&] { return favourites == (QStringList{"Sport A", "News 4", "News 5"}); }));
    await(f.db().curation().setLocksOpen(false));
    EXPECT_TRUE(waitUntil([&] { return favourites == QStringList{"News 5"}; }));
    // Locking another entry while the lock is closed reaches the watch too and empties the live
    // favourites.
    await(f.db().curation().setEntriesLocked({"live|n5"}, true));
    EXPECT_TRUE(waitUntil([&] { return favourites == QStringList{}; }));
}

TEST(Locks, AreKeptByKeyAndNameAndClearedTogether) {
    StoreFixture f;
    buildLockedCatalog(f);
    EXPECT_TRUE(await(f.db().curation().isLocked("live|n4")));         // itself
    EXPECT_TRUE(await(f.db().curation().isLocked("live|http://s/a"))); // by its category
    EXPECT_FALSE(await(f.db().curation().isLocked("live|n5")));
    EXPECT_TRUE(await(f.db().curation().hasLocks()));
    // The category's row is replaced (as a re-import may do): the lock stays by name.
    f.exec("INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
           "(50, 2, 'live', '50', 'Sport', 7); UPDATE media_items SET category_id = 50 WHERE category_id = 2;"
           "DELETE FROM categories WHERE id = 2;");
    // Category 50 takes Sport's entries under a new id. Its page is empty because the lock matches
    // the name, not id 2.
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, 50, SortMode::Provider))),
              QStringList{});
    EXPECT_TRUE(await(f.db().curation().isLocked("live|http://s/a")));
    // Open now; a restart starts closed again.
    await(f.db().curation().setLocksOpen(true));
    // Category 6 holds Film 3 and the locked Film 4, so opening shows both.
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::movie, 0, 100, 6, SortMode::Provider))),
              (QStringList{"Film 3", "Film 4"}));
    // After close, the next call works on a reopened store. The locks kept in the file still
    // apply, while the open state is gone.
    f.close();
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::movie, 0, 100, 6, SortMode::Provider))),
              QStringList{"Film 3"});
    // clearLocks removes both category and entry locks, so Film 4 shows without opening.
    await(f.db().curation().clearLocks());
    EXPECT_FALSE(await(f.db().curation().hasLocks()));
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::movie, 0, 100, 6, SortMode::Provider))),
              (QStringList{"Film 3", "Film 4"}));
}

TEST(Locks, AdultCategoriesAreOfferedOnce) {
    StoreFixture f;
    buildCatalog(f);
    f.exec("INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
           "(40, 1, 'live', '40', 'XXX Live', 5), (41, 1, 'movie', '41', 'Filme für Erwachsene', 5), "
           "(42, 2, 'live', '42', 'XXX Live', 3), (43, 2, 'series', '43', 'Adultswim', 1), "
           "(44, 1, 'live', '44', '18+ Nacht', 4);");
    // Lists what adultCategoriesToOffer returns as kind:name. Adultswim fails the name test below,
    // and XXX Live, found in two playlists, appears once.
    const auto offered = [&] {
        QStringList out;
        for (const CategoryName& c : await(f.db().curation().adultCategoriesToOffer()))
            out << mediaKindName(c.kind) + ':' + c.name;
        return out;
    };
    // Once per kind and name, in provider order.
    ASSERT_EQ(offered(), (QStringList{"live:18+ Nacht", "live:XXX Live", "movie:Filme für Erwachsene"}));
    // Yes to one: it is locked, and none is offered again (a no is remembered as well).
    await(f.db().curation().answerOffer({{MediaKind::live, "18+ Nacht"},
                                         {MediaKind::live, "XXX Live"},
                                         {MediaKind::movie, "Filme für Erwachsene"}},
                                        {{MediaKind::live, "XXX Live"}}));
    // The answer records all three offered names, whether yes or no, so none comes back; only the
    // yes lands in locked_categories.
    EXPECT_EQ(offered(), QStringList{});
    EXPECT_EQ(f.column("SELECT kind || ':' || name FROM locked_categories ORDER BY 1"),
              QStringList{"live:XXX Live"});
    // A new adult name of a later import is offered; unlocking an offered one does not offer it again.
    await(f.db().curation().setCategoriesLocked(MediaKind::live, {"XXX Live"}, false));
    // Erotik is a new name. XXX Live, just unlocked, stays answered and is not offered again.
    f.exec("INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
           "(45, 1, 'movie', '45', 'Erotik', 9);");
    EXPECT_EQ(offered(), QStringList{"movie:Erotik"});
}

// A mark has to stand as its own word. Adultswim, XXXL, U18 and Pornography hold a mark inside a
// longer word and do not count, Top 18 lacks the plus, and an empty name is never adult.
TEST(Locks, AdultMarksMatchWholeWordsAfterTheNameRule) {
    struct Case {
        const char* name;
        bool adult;
    } const cases[] = {
        {"XXX", true},
        {"xxx Movies", true},
        {"VOD | XXX-HD", true},
        {"Adult", true},
        {"ADULTS ONLY", true},
        {"For Adults", true},
        {"18+", true},
        {"Kino (18+)", true},
        {"+18 Filme", true},
        {"Erwachsene", true},
        {"Filme für Erwachsenen", true},
        {"YETİŞKİN", true},
        {"Yetişkinler", true},
        {"Porn", true},
        {"Erotic Stories", true},
        {"EROTIK", true},
        {"Adultswim", false},          // a children's brand, one word
        {"Young Adult Fiction", true}, // offered; the user can say no
        {"Sussex News", false},
        {"XXXL Sport", false},
        {"Top 18", false},
        {"U18 Football", false},
        {"Kinder", false},
        {"Pornography Documentaries", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marksAdultContent(QString::fromUtf8(c.name)), c.adult) << c.name;
}
