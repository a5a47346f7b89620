/*
 * Checks the read side of the catalog store against small SQLite catalogs filled with raw SQL:
 * paged lists, counts, list positions, category lists, lookup by key and search. buildCatalog
 * builds a catalog traced by hand, and each case writes out its expected names. buildTrickyCatalog
 * holds rows that tie under every sort term; its pages are compared with referencePage, a plain
 * one-query form of the same page. Each test builds its own StoreFixture, so no state passes
 * between tests. Store calls are coroutines, and each is run to completion with await.
 */
#include "StoreFixture.h"

#include "CatalogQueries.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace koru42::test {

// Two playlists. P1: live News (ten channels n0…n9), Sport (one channel keyed by stream address, one
// by name), Kids; one live channel without category; movies in Action and Drama, an empty Empty
// category and one movie without category. P2: another live News sharing channel n0, and a series.
// Kids is hidden, channel n3 is hidden; News has its own channel order, the all-list another.
void buildCatalog(StoreFixture& f) {
    // Ids 1 to 10 stay free for the ten News channels appended below. Every other row carries a
    // fixed id so the cases can refer to it by number. Sport B has an empty stream address and no
    // external id, so its key falls back to its name ("live|name:Sport B", as the key lookup test
    // expects).
    QByteArray sql = R"(
INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P1', 'm3u', ''), (2, 'P2', 'xtream', '');
INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES
  (1, 1, 'live', '1', 'News', 0), (2, 1, 'live', '2', 'Sport', 1), (3, 1, 'live', '3', 'Kids', 2),
  (4, 2, 'live', '9', 'News', 0),
  (5, 1, 'movie', '5', 'Action', 0), (6, 1, 'movie', '6', 'Drama', 1), (7, 1, 'movie', '7', 'Empty', 2),
  (8, 2, 'series', '8', 'Shows', 0);
INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, stream_url,
                         external_id, sort_index, added, rating) VALUES
  (11, 1, 2, 'live', 'Sport A', 'sport a', 'http://s/a', NULL, 10, NULL, NULL),
  (12, 1, 2, 'live', 'Sport B', 'sport b', '', NULL, 11, NULL, NULL),
  (13, 1, 3, 'live', 'Kids Club', 'kids club', 'http://k/1', 'k1', 12, NULL, NULL),
  (14, 1, NULL, 'live', 'Loose One', 'loose one', 'http://l/1', 'l1', 13, NULL, NULL),
  (15, 2, 4, 'live', 'News 0', 'news 0', 'http://p2/0', 'n0', 0, NULL, NULL),
  (16, 2, 4, 'live', 'Extra News', 'extra news', 'http://p2/x', 'x2', 1, NULL, NULL),
  (20, 1, 5, 'movie', 'Film 1', 'film 1', 'http://m/1', '7', 0, 100, 7.5),
  (21, 1, 5, 'movie', 'Film 2', 'film 2', 'http://m/2', '10', 1, 100, NULL),
  (22, 1, 6, 'movie', 'Film 3', 'film 3', '', NULL, 2, NULL, 9.0),
  (23, 1, 6, 'movie', 'Film 4', 'film 4', 'http://m/4', '9', 3, 200, 7.5),
  (24, 1, NULL, 'movie', 'Orphan Film', 'orphan film', 'http://m/5', '3', 4, NULL, 5.0),
  (30, 2, 8, 'series', 'Show One', 'show one', '', 's1', 0, NULL, NULL);
INSERT INTO hidden_categories (kind, name, is_new) VALUES ('live', 'Kids', 0);
INSERT INTO hidden_channels (item_key, is_new) VALUES ('live|n3', 0);
INSERT INTO channel_order (scope, item_key, position) VALUES
  ('cat:News', 'live|n5', 0), ('cat:News', 'live|n2', 1), ('all', 'live|n9', 0), ('all', 'live|http://s/a', 1);
)";
    // Channel i gets id i + 1, external id "n" plus i, and sort index i. So News 3 is id 4 and
    // News 5 is id 6, as the providerIndexOf cases assume.
    for (int i = 0; i < 10; ++i) {
        const QByteArray n = QByteArray::number(i);
        sql +=
            "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, stream_url, "
            "external_id, sort_index) VALUES (" +
            QByteArray::number(i + 1) + ", 1, 1, 'live', 'News " + n + "', 'news " + n + "', 'http://n/" + n +
            "', 'n" + n + "', " + n + ");\n";
    }
    f.exec(sql);
    // The inserts give no item_key, so keys must be filled before the hidden_channels and
    // channel_order rows can match anything, since both match by key. Channel n0 exists in both
    // playlists with the same external id.
    await(f.db().fillItemKeys());
}

// Keeps the order of the page, so a comparison checks ordering as well as membership.
QStringList namesOf(const QList<MediaItem>& items) {
    QStringList names;
    for (const MediaItem& item : items)
        names << item.name;
    return names;
}

} // namespace koru42::test

namespace {

// Builds channel display names in the order given; for example, {5, 2} gives "News 5", "News 2".
QStringList newsChannels(std::initializer_list<int> numbers) {
    QStringList names;
    for (int n : numbers)
        names << QStringLiteral("News %1").arg(n);
    return names;
}

// One paged query and its expected names. The label goes into SCOPED_TRACE so a failing case can
// be told apart from the others.
struct PageCase {
    const char* label;
    MediaKind kind;
    std::optional<qint64> categoryId;
    SortMode sort;
    int offset;
    int limit;
    QStringList expected;
};

} // namespace

TEST(CatalogQueries, PagesFollowHidingAndTheChannelOrderOfTheirScope) {
    StoreFixture f;
    buildCatalog(f);

    // The all-list in provider order. First come the two channels placed in the "all" scope: n9,
    // then Sport A at position 1. Then the rest of playlist 1 follows by sort index, without the
    // hidden n3 and without Kids Club. Last comes playlist 2, whose News 0 shares key n0 but has
    // no "all" position.
    const QStringList allLive = QStringList{"News 9", "Sport A"} + newsChannels({0, 1, 2, 4, 5, 6, 7, 8}) +
                                QStringList{"Sport B", "Loose One", "News 0", "Extra News"};
    // Category 4 uses scope "cat:News" as well, but neither n0 nor x2 has a position there, so
    // import order stays. Paging offset 2 with limit 3 takes entries 2 to 4 of allLive. Rating
    // trace: Film 3 (9.0), then Films 1 and 4 (both 7.5) by name, then Orphan Film (5.0), with
    // unrated Film 2 last.
    const QList<PageCase> cases = {
        {"category scope: placed B, A first, then import order without the hidden channel", MediaKind::live,
         1, SortMode::Provider, 0, 100, newsChannels({5, 2, 0, 1, 4, 6, 7, 8, 9})},
        {"same category name in the other playlist shares the scope", MediaKind::live, 4, SortMode::Provider,
         0, 100, QStringList{"News 0", "Extra News"}},
        {"all-list follows the all scope and skips hidden categories", MediaKind::live, std::nullopt,
         SortMode::Provider, 0, 100, allLive},
        {"paging cuts the ordered list", MediaKind::live, std::nullopt, SortMode::Provider, 2, 3,
         newsChannels({0, 1, 2})},
        {"a hidden category's own list still shows its entries", MediaKind::live, 3, SortMode::Provider, 0,
         100, QStringList{"Kids Club"}},
        {"name order ignores the channel order", MediaKind::live, 1, SortMode::Az, 0, 100,
         newsChannels({0, 1, 2, 4, 5, 6, 7, 8, 9})},
        {"movies a-z", MediaKind::movie, std::nullopt, SortMode::Az, 0, 100,
         QStringList{"Film 1", "Film 2", "Film 3", "Film 4", "Orphan Film"}},
        {"movies z-a", MediaKind::movie, std::nullopt, SortMode::Za, 0, 100,
         QStringList{"Orphan Film", "Film 4", "Film 3", "Film 2", "Film 1"}},
        // Equal `added`: external id 10 before 7 (numeric, not text order); no `added` last.
        {"movies newest", MediaKind::movie, std::nullopt, SortMode::Newest, 0, 100,
         QStringList{"Film 4", "Film 2", "Film 1", "Orphan Film", "Film 3"}},
        {"movies by rating, unrated last, equal rating by name", MediaKind::movie, std::nullopt,
         SortMode::Rating, 0, 100, QStringList{"Film 3", "Film 1", "Film 4", "Orphan Film", "Film 2"}},
        {"movie category in provider order", MediaKind::movie, 6, SortMode::Provider, 0, 100,
         QStringList{"Film 3", "Film 4"}},
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.label);
        // itemsPage takes kind, offset, limit, category and sort in that order, which is not the
        // field order of PageCase.
        EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(c.kind, c.offset, c.limit, c.categoryId, c.sort))),
                  c.expected);
    }
}

TEST(CatalogQueries, CountsMatchThePages) {
    StoreFixture f;
    buildCatalog(f);

    const struct {
        MediaKind kind;
        std::optional<qint64> categoryId;
        int expected;
    } cases[] = {
        {MediaKind::live, std::nullopt, 14}, // 16 channels less Kids Club and the hidden n3
        {MediaKind::live, 1, 9},             // one hidden channel out of ten
        {MediaKind::live, 3, 1},             // hidden category, listed on its own
        {MediaKind::movie, std::nullopt, 5},
        {MediaKind::movie, 5, 2},
        {MediaKind::movie, 1, 0}, // the kind is tested even with a category
        {MediaKind::series, 99, 0},
    };
    for (const auto& c : cases) {
        // -1 stands for "no category" in the trace text only.
        SCOPED_TRACE(testing::Message()
                     << mediaKindName(c.kind).toStdString() << " " << c.categoryId.value_or(-1));
        EXPECT_EQ(await(f.db().catalog().countItems(c.kind, c.categoryId)), c.expected);
    }
}

TEST(CatalogQueries, EntriesWithoutCategoryStayWhenEveryCategoryIsHidden) {
    StoreFixture f;
    buildCatalog(f);
    // Copies every category name of every kind into hidden_categories. OR IGNORE skips rows that
    // clash with a table constraint instead of failing the statement.
    f.exec("INSERT OR IGNORE INTO hidden_categories (kind, name) SELECT DISTINCT kind, name FROM categories");

    // No sort is passed, so itemsPage's default is used. Every categorised live channel is now
    // out; only the one without a category remains.
    EXPECT_EQ(namesOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, std::nullopt))),
              QStringList{"Loose One"});
    EXPECT_EQ(
        namesOf(await(f.db().catalog().itemsPage(MediaKind::movie, 0, 100, std::nullopt, SortMode::Az))),
        QStringList{"Orphan Film"});
    EXPECT_EQ(await(f.db().catalog().countItems(MediaKind::movie, std::nullopt)), 1);
    // The only series sits in category Shows, which is now hidden, and there is no series without
    // a category, so the count is 0.
    EXPECT_EQ(await(f.db().catalog().countItems(MediaKind::series, std::nullopt)), 0);
}

TEST(CatalogQueries, ProviderIndexOfPlacesAnEntryInItsList) {
    StoreFixture f;
    buildCatalog(f);

    const struct {
        qint64 id;
        std::optional<qint64> categoryId;
        MediaKind kind;
        int expected;
    } cases[] = {
        {6, 1, MediaKind::live, 0},              // News 5, placed first in its category
        {1, 1, MediaKind::live, 2},              // News 0, after the two placed channels
        {4, 1, MediaKind::live, 0},              // News 3 is hidden: not in the list
        {14, std::nullopt, MediaKind::live, 11}, // Loose One in the all-list
        {13, 3, MediaKind::live, 0},             // Kids Club heads its own list
        {24, std::nullopt, MediaKind::movie, 4},
        {999, 1, MediaKind::live, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Only id, category and kind are set and everything else keeps its default, so
        // providerIndexOf has to place the entry from these three fields.
        MediaItem item;
        item.id = c.id;
        item.categoryId = c.categoryId;
        item.kind = c.kind;
        EXPECT_EQ(await(f.db().catalog().providerIndexOf(item)), c.expected);
    }
}

TEST(CatalogQueries, CategoryListsFollowTheStoredOrder) {
    StoreFixture f;
    buildCatalog(f);

    // Pairs each name with its id so that the two News categories of different playlists stay
    // apart in the comparison.
    auto categoryNames = [&](MediaKind kind) {
        QStringList out;
        for (const Category& c : await(f.db().catalog().categoriesWithItems(kind)))
            out << QStringLiteral("%1#%2").arg(c.name).arg(c.id);
        return out;
    };
    // Provider order: hidden Kids and the empty category left out; News of both playlists stay two rows.
    EXPECT_EQ(categoryNames(MediaKind::live), (QStringList{"News#1", "Sport#2", "News#4"}));
    EXPECT_EQ(categoryNames(MediaKind::movie), (QStringList{"Action#5", "Drama#6"}));
    // Every name once, hidden and empty ones included.
    EXPECT_EQ(await(f.db().catalog().allCategoryNames(MediaKind::live)),
              (QStringList{"News", "Sport", "Kids"}));
    // Empty is listed here even though categoriesWithItems leaves it out for having no entries.
    EXPECT_EQ(await(f.db().catalog().allCategoryNames(MediaKind::movie)),
              (QStringList{"Action", "Drama", "Empty"}));

    // "Gone" names no category and is skipped. The order goes by name, so both News rows move
    // together. Kids is not named and follows in its previous place.
    await(f.db().curation().setCategoryOrder(MediaKind::live, {"Sport", "Gone", "News"}));
    EXPECT_EQ(categoryNames(MediaKind::live), (QStringList{"Sport#2", "News#1", "News#4"}));
    EXPECT_EQ(await(f.db().catalog().allCategoryNames(MediaKind::live)),
              (QStringList{"Sport", "News", "Kids"}));
    EXPECT_EQ(categoryNames(MediaKind::movie), (QStringList{"Action#5", "Drama#6"})); // other kinds untouched
}

TEST(CatalogQueries, CategoryOrderReadsOnlyAnArrayOfTexts) {
    StoreFixture f;
    const struct {
        std::optional<QString> stored;
        QStringList expected;
    } cases[] = {
        {std::nullopt, {}},
        {QString(""), {}},
        {QString("not json"), {}},
        {QString(R"({"Sport": 1})"), {}},
        {QString("[1, 2]"), {}},
        {QString(R"(["Sport", 3])"), {}},
        {QString(R"(["Sport", "News"])"), {"Sport", "News"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.value_or("<missing>").toStdString());
        // Clears the settings so each case sees only its own stored value.
        f.exec("DELETE FROM settings");
        // The nullopt case writes nothing, which covers a missing key.
        if (c.stored)
            await(f.db().writeSetting(QStringLiteral("category_order_movie"), *c.stored));
        // Only a JSON array made entirely of strings is read. Anything else gives an empty list
        // rather than the part that parses, including an array mixing a string and a number.
        EXPECT_EQ(await(f.db().catalog().categoryOrder(MediaKind::movie)), c.expected);
        // The setting is per kind: the live order stays empty whatever is stored for movies.
        EXPECT_EQ(await(f.db().catalog().categoryOrder(MediaKind::live)), QStringList{});
    }
}

TEST(CatalogQueries, ApplyCategoryOrderRanksNamedItemsFirst) {
    // Key function for applyCategoryOrder: the text before the first '#', or the whole text if
    // there is none. So "News#1" and "News#2" both rank as "News".
    const auto same = [](const QString& s) { return s.left(s.indexOf('#') < 0 ? s.size() : s.indexOf('#')); };
    const struct {
        QStringList items;
        QStringList order;
        QStringList expected;
    } cases[] = {
        {{"News", "Kids", "Sport"}, {"Sport", "News"}, {"Sport", "News", "Kids"}},
        {{"News", "Kids", "Sport"}, {}, {"News", "Kids", "Sport"}},
        {{"News#1", "Kids", "News#2", "Sport"}, {"News"}, {"News#1", "News#2", "Kids", "Sport"}},
        {{"A", "B", "C"}, {"X", "C"}, {"C", "A", "B"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(applyCategoryOrder(c.items, same, c.order), c.expected) << c.items.join(',').toStdString();
}

TEST(CatalogQueries, ItemByKeyReversesTheKeyRule) {
    StoreFixture f;
    buildCatalog(f);

    const struct {
        const char* key;
        std::optional<qint64> expectedId;
    } cases[] = {
        {"movie|name:Film 3", 22},        {"live|name:Sport B", 12},
        {"live|http://s/a", 11},          {"live|n5", 6},
        {"movie|n5", std::nullopt},       {"no bar here", std::nullopt},
        {"live|name:Nope", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<MediaItem> found = await(f.db().catalog().itemByKey(QString::fromUtf8(c.key)));
        // Reduces a result to its id, so that a miss and a wrong hit both show up in one
        // comparison.
        EXPECT_EQ(found ? std::optional<qint64>(found->id) : std::nullopt, c.expectedId);
        // Every found entry hands back its own key.
        if (found) {
            EXPECT_EQ(found->itemKey.value_or(QString()), QString::fromUtf8(c.key));
        }
    }
}

TEST(CatalogQueries, SearchMarksHiddenEntriesAndRanksPrefixMatchesFirst) {
    StoreFixture f;
    buildCatalog(f);
    // Hides Drama for movies only. Films 3 and 4 then appear in search marked with "*" rather than
    // dropped.
    f.exec("INSERT INTO hidden_categories (kind, name) VALUES ('movie', 'Drama')");

    auto hits = [&](const QString& text) {
        QStringList out;
        for (const SearchHit& h : await(f.db().catalog().search(text)))
            out << QStringLiteral("%1:%2%3").arg(mediaKindName(h.kind), h.item.name, h.hidden ? "*" : "");
        return out;
    };
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"news 3", {"live:News 3*"}},
        {"news",
         {"live:News 0", "live:News 0", "live:News 1", "live:News 2", "live:News 3*", "live:News 4",
          "live:News 5", "live:News 6", "live:News 7", "live:News 8", "live:News 9", "live:Extra News"}},
        {"film", {"movie:Film 1", "movie:Film 2", "movie:Film 3*", "movie:Film 4*", "movie:Orphan Film"}},
        {"kids", {"live:Kids Club*"}},
        {"one", {"live:Loose One", "series:Show One"}},
        {"s_b", {"live:Sport B", "live:Kids Club*"}}, // "_" splits words, it is no wildcard
        {"o%e", {"live:Loose One", "series:Show One"}},
        {"%%", {}},
        {"___", {}},
        {"xyz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hits(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(CatalogQueries, SearchReturnsAtMostSixtyPerKind) {
    StoreFixture f;
    buildCatalog(f);
    // Adds 70 live and 70 movie entries, "Zed 0" to "Zed 69", all without a category. The
    // normalized names are zero-padded ("zed 05"), so text order equals number order.
    f.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 69) "
           "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index) "
           "SELECT 1, k.kind, 'Zed ' || i, 'zed ' || printf('%02d', i), '', i FROM n, "
           "(SELECT 'live' AS kind UNION ALL SELECT 'movie') k");

    const QList<SearchHit> found = await(f.db().catalog().search(QStringLiteral("zed")));
    // Sixty per kind: live hits first, each kind starting at "zed 00" in name order. The entries
    // "zed 60" to "zed 69" of each kind are cut.
    ASSERT_EQ(found.size(), 120);
    EXPECT_EQ(found[0].kind, MediaKind::live);
    EXPECT_EQ(found[59].item.nameNormalized, QStringLiteral("zed 59"));
    EXPECT_EQ(found[60].kind, MediaKind::movie);
    EXPECT_EQ(found[60].item.nameNormalized, QStringLiteral("zed 00"));
}

namespace {

// Rows that tie under every order term, rows without item key, placed channels that are hidden or in a
// hidden category, one key in two rows and two scopes, a movie filed in a live category, equal `added`
// with ids that are no numbers, and equal or missing ratings.
void buildTrickyCatalog(StoreFixture& f) {
    // Channel 5 gets no item key because the UPDATE skips it, so it can be neither hidden nor
    // placed. In the "all" scope, B and Same share position 2, and the placed x and h are hidden
    // or in a hidden category. F1 and F2 tie on name, added date and rating, and their ids "abc"
    // and "xyz" both cast to 0. Stray is a movie filed in live category 1.
    f.exec(R"(
INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P1', 'm3u', ''), (2, 'P2', 'm3u', '');
INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES
  (1, 1, 'live', '1', 'News', 0), (2, 1, 'live', '2', 'Hidden', 1), (3, 2, 'live', '3', 'News', 0),
  (4, 1, 'movie', '4', 'Films', 0), (5, 1, 'movie', '5', 'Hidden', 1);
INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, stream_url,
                         external_id, sort_index, added, rating) VALUES
  (1, 1, 1, 'live', 'B', 'b', 'http://b', 'b', 0, 5, NULL),
  (2, 1, 1, 'live', 'A', 'a', 'http://a', 'a', 0, 5, NULL),
  (3, 1, 1, 'live', 'Same', 'same', 'http://s', 'same', 1, NULL, 2.0),
  (4, 2, 3, 'live', 'Same', 'same', 'http://s', 'same', 1, NULL, 2.0),
  (5, 1, 1, 'live', 'Keyless', 'keyless', 'http://k', 'k', 2, NULL, NULL),
  (6, 1, 2, 'live', 'In Hidden', 'in hidden', 'http://h', 'h', 3, 7, NULL),
  (7, 1, 1, 'live', 'Blocked', 'blocked', 'http://x', 'x', 4, NULL, NULL),
  (8, 1, NULL, 'live', 'Loose', 'loose', 'http://l', 'l', 0, NULL, NULL),
  (9, 1, 1, 'movie', 'Stray', 'stray', 'http://m0', 'm0', 1, 9, 1.0),
  (10, 1, 4, 'movie', 'F1', 'f', 'http://m1', 'abc', 0, 9, 7.0),
  (11, 1, 4, 'movie', 'F2', 'f', 'http://m2', 'xyz', 0, 9, 7.0),
  (12, 1, 4, 'movie', 'F3', 'f', 'http://m3', '12', 2, NULL, NULL),
  (13, 1, 5, 'movie', 'F4', 'f', 'http://m4', '12', 3, NULL, NULL),
  (14, 1, NULL, 'movie', 'F5', 'e', 'http://m5', NULL, 0, 9, NULL);
UPDATE media_items SET item_key = kind || '|' || COALESCE(external_id, NULLIF(stream_url, ''), 'name:' || name)
  WHERE id <> 5;
INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Hidden'), ('movie', 'Hidden');
INSERT INTO hidden_channels (item_key) VALUES ('live|x');
INSERT INTO channel_order (scope, item_key, position) VALUES
  ('all', 'live|x', 0), ('all', 'live|h', 1), ('all', 'live|same', 2), ('all', 'live|b', 2),
  ('cat:News', 'live|same', 0), ('cat:News', 'live|a', 5);
)");
}

// The plain form of a page: one condition, the channel position as a subquery per row.
QStringList referencePage(StoreFixture& f, MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
                          int offset, int limit) {
    // The kind name as a quoted SQL literal; it is spliced into the query three times.
    const QByteArray k = "'" + mediaKindName(kind).toUtf8() + "'";
    // With a category, the only filter is the category id, so Stray is listed in live category 1.
    // Without one, the kind must match. Entries without a category stay, and those in a category
    // whose name is hidden for this kind drop out.
    QByteArray where =
        categoryId ? "category_id = " + QByteArray::number(*categoryId)
                   : "kind = " + k +
                         " AND (category_id IS NULL OR category_id NOT IN (SELECT id FROM "
                         "categories WHERE kind = " +
                         k + " AND name IN (SELECT name FROM hidden_categories WHERE kind = " + k + ")))";
    if (kind == MediaKind::live)
        where += " AND (item_key IS NULL OR item_key NOT IN (SELECT item_key FROM hidden_channels))";
    QByteArray order;
    switch (sort) {
    case SortMode::Provider:
        order = "playlist_id ASC, sort_index ASC, id ASC";
        if (kind == MediaKind::live) {
            const QByteArray scope = categoryId ? "'cat:' || (SELECT name FROM categories WHERE id = " +
                                                      QByteArray::number(*categoryId) + ")"
                                                : "'all'";
            // Gives each channel its position in its scope, "cat:" plus the category name or
            // "all". Unplaced channels get NULL, which NULLS LAST sends behind the placed ones.
            // Equal positions fall back to playlist, sort index and id.
            order = "(SELECT position FROM channel_order WHERE scope = " + scope +
                    " AND channel_order.item_key = media_items.item_key) ASC NULLS LAST, " + order;
        }
        break;
    case SortMode::Az:
        order = "name_normalized ASC, id ASC";
        break;
    case SortMode::Za:
        order = "name_normalized DESC, id DESC";
        break;
    case SortMode::Newest:
        // CAST puts "10" before "7". Ids without leading digits cast to 0 and tie, leaving id as
        // the last term. A NULL id sorts last under DESC in SQLite.
        order = "added DESC NULLS LAST, CAST(external_id AS INTEGER) DESC, id ASC";
        break;
    case SortMode::Rating:
        order = "rating DESC NULLS LAST, name_normalized ASC, id ASC";
        break;
    }
    return f.column("SELECT id FROM media_items WHERE " + where + " ORDER BY " + order + " LIMIT " +
                    QByteArray::number(limit) + " OFFSET " + QByteArray::number(offset));
}

// f.column returns text, so ids are turned into strings to compare with referencePage.
QStringList idsOf(const QList<MediaItem>& items) {
    QStringList ids;
    for (const MediaItem& item : items)
        ids << QString::number(item.id);
    return ids;
}

} // namespace

TEST(CatalogQueries, PagesAndCountsEqualThePlainFormOnTies) {
    StoreFixture f;
    buildTrickyCatalog(f);

    const struct {
        MediaKind kind;
        std::optional<qint64> categoryId;
    } lists[] = {
        {MediaKind::live, std::nullopt},
        {MediaKind::live, 1},
        {MediaKind::live, 2},
        {MediaKind::live, 3},
        {MediaKind::movie, 1},
        {MediaKind::movie, std::nullopt},
        {MediaKind::movie, 4},
        {MediaKind::live, 99},
        {MediaKind::series, std::nullopt},
    };
    // The last window starts past the end of the shorter lists, so those pages must come back
    // empty. The lists include category 99, which does not exist, and series, which has no rows.
    const std::pair<int, int> windows[] = {{0, 100}, {0, 1}, {1, 2}, {2, 3}, {5, 100}};
    for (const auto& list : lists) {
        for (SortMode sort : kAllSortModes) {
            for (const auto& [offset, limit] : windows) {
                SCOPED_TRACE(testing::Message()
                             << mediaKindName(list.kind).toStdString() << " " << list.categoryId.value_or(-1)
                             << " " << sortModeName(sort).toStdString() << " " << offset);
                EXPECT_EQ(
                    idsOf(await(f.db().catalog().itemsPage(list.kind, offset, limit, list.categoryId, sort))),
                    referencePage(f, list.kind, list.categoryId, sort, offset, limit));
            }
        }
        // Counts are compared only for whole lists. Az is used because the sort does not change
        // the number of rows.
        if (!list.categoryId) {
            // The count of the whole list equals the rows of the plain form.
            EXPECT_EQ(await(f.db().catalog().countItems(list.kind, std::nullopt)),
                      referencePage(f, list.kind, std::nullopt, SortMode::Az, 0, 1000).size());
        }
    }
    // The placed arm, checked by hand once: ties at position 2 fall back to import order, the hidden
    // and hidden-category channels stay out, the keyless channel follows in import order.
    EXPECT_EQ(idsOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, std::nullopt))),
              (QStringList{"1", "3", "4", "2", "8", "5"}));
    // In category 1: Same (id 3) is at position 0 of "cat:News" and A at 5, then B, Stray and
    // keyless 5 follow by sort index. Hidden Blocked is left out, and id 4 belongs to category 3.
    EXPECT_EQ(idsOf(await(f.db().catalog().itemsPage(MediaKind::live, 0, 100, 1))),
              (QStringList{"3", "2", "1", "9", "5"}));
}
