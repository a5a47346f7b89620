/*
 * Tests the store's user lists: favourites, watch history with continue watching, and playlists.
 * Each test starts a fresh StoreFixture, writes playlists and catalog rows with plain SQL on the
 * store's worker, calls the userLists() operations, awaits their results and reads tables back
 * through the fixture's scalar and column queries. Watch callbacks are bound to a QObject context
 * and only checked after settle. The last test builds a seeded pseudo-random catalog and checks
 * every list against a reference join that computes item keys with kKeyRule, first with no stored
 * keys, then half of them, then all.
 */
#include "StoreFixture.h"

#include "ItemKey.h"
#include "StoreError.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// An entry as the UI holds it; only the fields that make up its item key matter to these operations.
MediaItem entry(MediaKind kind, const QString& externalId) {
    MediaItem item;
    item.kind = kind;
    // The name is the id in upper case, the same rule addEntries uses, so names() output from
    // either source can be compared.
    item.name = externalId.toUpper();
    item.externalId = externalId;
    return item;
}

void addPlaylist(StoreFixture& f, qint64 id, const QString& kind = QStringLiteral("m3u")) {
    // Awaiting the job means the playlist row exists before the test goes on; the url is left
    // empty.
    await(f.db().run([id, kind](SqlConnection& c) {
        c.run("INSERT INTO playlists (id, name, kind, url) VALUES (?1, ?2, ?3, '')", id,
              QStringLiteral("P%1").arg(id), kind);
    }));
}

// Catalog rows whose item key is kind + "|" + external id; the name is the id in upper case.
void addEntries(StoreFixture& f, qint64 playlistId, MediaKind kind, const QStringList& externalIds) {
    // Each id is used three times: upper case as the name, as is as the normalized name and as the
    // external id. The stream url is empty and sort_index is 0, so order never comes from the
    // catalog.
    await(f.db().run([=](SqlConnection& c) {
        for (const QString& id : externalIds)
            c.run(
                "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, external_id, "
                "sort_index) VALUES (?1, ?2, ?3, ?4, '', ?5, 0)",
                playlistId, mediaKindName(kind), id.toUpper(), id, id);
    }));
}

// Keeps list order, so the checks below test order as well as content.
QStringList names(const QList<MediaItem>& items) {
    QStringList out;
    for (const MediaItem& item : items)
        out << item.name;
    return out;
}

// Lets queued jobs and watch deliveries run: two round trips through the worker.
void settle(StoreFixture& f) {
    // Each empty job returns only after the jobs queued before it have run; the second round
    // covers work queued during the first.
    await(f.db().run([](SqlConnection&) {}));
    await(f.db().run([](SqlConnection&) {}));
}

QStringList favoritePositions(StoreFixture& f) {
    // Rows come back as "key=position" sorted by key, so expected lists are alphabetical: every
    // live key comes before every movie key.
    return f.column("SELECT item_key || '=' || position FROM favorites ORDER BY item_key");
}

} // namespace

TEST(UserListsFavorites, ToggleAddsLastWithinItsKindAndRemovesOnTheSecondCall) {
    StoreFixture f;
    const MediaItem movie = entry(MediaKind::movie, QStringLiteral("m1"));
    // toggleFavorite returns true when it adds and false when it removes; the count of 0 shows the
    // row is deleted, not flagged.
    EXPECT_TRUE(await(f.db().userLists().toggleFavorite(movie)));
    EXPECT_TRUE(await(f.db().userLists().isFavorite(movie)));
    EXPECT_FALSE(await(f.db().userLists().toggleFavorite(movie)));
    EXPECT_FALSE(await(f.db().userLists().isFavorite(movie)));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM favorites"), 0);

    // Positions count per kind: movie favourites do not push the first live one back.
    for (const char* id : {"m1", "m2", "m3"})
        await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QString::fromLatin1(id))));
    // Three movie favourites already hold 1 to 3, yet live "a" gets position 1 because numbering
    // is per kind.
    await(f.db().userLists().toggleFavorite(entry(MediaKind::live, QStringLiteral("a"))));
    await(f.db().userLists().toggleFavorite(entry(MediaKind::live, QStringLiteral("b"))));
    // A removed favourite leaves a gap; the next one still goes after the largest position.
    await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QStringLiteral("m2"))));
    // After m2 (position 2) is removed, m4 gets max 3 + 1 = 4, not count 2 + 1 = 3.
    await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QStringLiteral("m4"))));
    EXPECT_EQ(favoritePositions(f),
              (QStringList{"live|a=1", "live|b=2", "movie|m1=1", "movie|m3=3", "movie|m4=4"}));
    // removeFavoriteKey returns the number of rows removed: 1 the first time, 0 once the key is
    // gone.
    EXPECT_EQ(await(f.db().userLists().removeFavoriteKey(QStringLiteral("movie|m3"))), 1);
    EXPECT_EQ(await(f.db().userLists().removeFavoriteKey(QStringLiteral("movie|m3"))), 0);
}

TEST(UserListsFavorites, ListsJoinTheCatalogByItemKey) {
    StoreFixture f;
    addPlaylist(f, 1);
    addPlaylist(f, 2);
    addEntries(f, 1, MediaKind::live, {"a", "b", "gone"});
    // Two catalog rows share the key live|a, and the expected lists show A only once.
    addEntries(f, 2, MediaKind::live, {"a"}); // the same channel in a second playlist
    addEntries(f, 1, MediaKind::movie, {"m"});
    // "old" comes from a schema without positions (0) and sorts first; ties go by the time added.
    f.exec(
        "INSERT INTO favorites (item_key, added_at, position) VALUES ('live|b', 100, 1), ('live|a', 50, 2), "
        "('movie|m', 10, 1), ('live|gone', 60, 3), ('live|old2', 40, 0), ('live|old1', 30, 0)");
    // old1 and old2 become catalog rows only after their favourites exist; the join finds them all
    // the same.
    addEntries(f, 1, MediaKind::live, {"old1", "old2"});

    QObject context;
    QList<QStringList> all;
    // With no kind, favourites of every kind are listed together, ordered by position and then
    // added_at: old1 (0, 30), old2 (0, 40), m (1, 10), b (1, 100), a (2, 50), gone (3, 60).
    auto watch = f.db().userLists().watchFavorites(std::nullopt, &context,
                                                   [&](QList<MediaItem> items) { all.append(names(items)); });
    settle(f);
    // Exactly one delivery after settle, the first one, since nothing has changed yet.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.last(), (QStringList{"OLD1", "OLD2", "M", "B", "A", "GONE"}));
    // Filtering by kind drops M and keeps the rest in the same order.
    EXPECT_EQ(names(await(f.db().userLists().favoriteItems(MediaKind::live))),
              (QStringList{"OLD1", "OLD2", "B", "A", "GONE"}));
    // A kind with no favourites gives an empty list.
    EXPECT_EQ(names(await(f.db().userLists().favoriteItems(MediaKind::series))), QStringList{});

    // A re-import without the entry hides the favourite but keeps it; bringing it back lists it again.
    f.exec("DELETE FROM media_items WHERE external_id = 'gone'");
    settle(f);
    EXPECT_EQ(all.last(), (QStringList{"OLD1", "OLD2", "M", "B", "A"}));
    EXPECT_EQ(f.scalar("SELECT count(*) FROM favorites WHERE item_key = 'live|gone'"), 1);
    // The entry comes back in playlist 2, not in playlist 1 where it was, and is listed again. The
    // match is by item key only.
    addEntries(f, 2, MediaKind::live, {"gone"});
    settle(f);
    EXPECT_EQ(all.last(), (QStringList{"OLD1", "OLD2", "M", "B", "A", "GONE"}));

    const qsizetype before = all.size();
    // The second toggle removes the movie favourite; the watch must deliver again after a change
    // made through userLists.
    await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QStringLiteral("m"))));
    settle(f);
    EXPECT_GT(all.size(), before);
    EXPECT_EQ(all.last(), (QStringList{"OLD1", "OLD2", "B", "A", "GONE"}));
}

TEST(UserListsFavorites, MoveRenumbersTheKindFromOne) {
    struct Case {
        const char* name;
        QString moved;
        int newIndex;
        QStringList expected; // every favourite as key=position, sorted by key
    };
    // Moves are clamped: index 99 puts c last (5) with a, b, d, e closed up to 1 to 4, and -3 acts
    // like 0. A key that is not a favourite, or not in the catalog, changes nothing.
    const Case cases[] = {
        {"third to the front", "c", 0, {"live|a=2", "live|b=3", "live|c=1", "live|d=4", "live|e=5"}},
        {"third past the end", "c", 99, {"live|a=1", "live|b=2", "live|c=5", "live|d=3", "live|e=4"}},
        {"negative index", "c", -3, {"live|a=2", "live|b=3", "live|c=1", "live|d=4", "live|e=5"}},
        {"last to second", "e", 1, {"live|a=1", "live|b=3", "live|c=4", "live|d=5", "live|e=2"}},
        {"not a favourite", "x", 0, {"live|a=1", "live|b=2", "live|c=3", "live|d=4", "live|e=5"}},
        {"not in the catalog", "gone", 0, {"live|a=1", "live|b=2", "live|c=3", "live|d=4", "live|e=5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        addPlaylist(f, 1);
        // "x" is in the catalog but never made a favourite; "gone" is made a favourite but has no
        // catalog row.
        addEntries(f, 1, MediaKind::live, {"a", "b", "c", "d", "e", "x"});
        addEntries(f, 1, MediaKind::movie, {"m"});
        for (const char* id : {"a", "b", "c", "d", "e", "gone"})
            await(f.db().userLists().toggleFavorite(entry(MediaKind::live, QString::fromLatin1(id))));
        await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QStringLiteral("m"))));

        await(f.db().userLists().moveFavorite(MediaKind::live, entry(MediaKind::live, c.moved), c.newIndex));
        // The favourite missing from the catalog keeps its place (6); the movie list is untouched.
        QStringList expected = c.expected;
        // "live|gone" sorts after "live|e", so it goes in at index 5, after the five live keys of
        // the case.
        expected.insert(5, QStringLiteral("live|gone=6"));
        expected << QStringLiteral("movie|m=1");
        EXPECT_EQ(favoritePositions(f), expected);
    }
}

TEST(UserListsFavorites, AFailedMoveLeavesEveryPositionAsItWas) {
    StoreFixture f;
    addPlaylist(f, 1);
    addEntries(f, 1, MediaKind::movie, {"a", "b", "c", "d", "e"});
    for (const char* id : {"a", "b", "c", "d", "e"})
        await(f.db().userLists().toggleFavorite(entry(MediaKind::movie, QString::fromLatin1(id))));
    const QStringList before = favoritePositions(f);

    // The third renumbering statement fails; the two before it must not survive.
    f.exec("CREATE TABLE update_count (n INTEGER NOT NULL); INSERT INTO update_count VALUES (0);"
           "CREATE TRIGGER fail_third BEFORE UPDATE ON favorites BEGIN "
           "UPDATE update_count SET n = n + 1; "
           "SELECT RAISE(ABORT, 'third update') WHERE (SELECT n FROM update_count) >= 3; END;");
    // The failure reaches the caller as a StoreError.
    EXPECT_THROW(await(f.db().userLists().moveFavorite(MediaKind::movie,
                                                       entry(MediaKind::movie, QStringLiteral("c")), 0)),
                 StoreError);
    EXPECT_EQ(favoritePositions(f), before);
    // The counter is back at 0, so its own updates were undone as well: the whole move runs in one
    // transaction.
    EXPECT_EQ(f.scalar("SELECT n FROM update_count"), 0);

    f.exec("DROP TRIGGER fail_third");
    // Once the trigger is gone, the same move works: C first, then A, B, D, E in their old order.
    await(f.db().userLists().moveFavorite(MediaKind::movie, entry(MediaKind::movie, QStringLiteral("c")), 0));
    EXPECT_EQ(names(await(f.db().userLists().favoriteItems(MediaKind::movie))),
              (QStringList{"C", "A", "B", "D", "E"}));
}

TEST(UserListsHistory, ContinueWatchingThresholds) {
    struct Case {
        qint64 positionMs;
        std::optional<qint64> durationMs;
        bool listed;
    };
    // Listed when position is at least 120000 ms and, if there is a duration, below 95% of it:
    // 949999 of 1000000 is listed, while 950000, exactly 95%, is not. With no duration only the
    // lower bound applies.
    const Case cases[] = {
        {119999, std::nullopt, false}, {120000, std::nullopt, true}, {119999, 1000000, false},
        {120000, 1000000, true},       {949999, 1000000, true},      {950000, 1000000, false},
        {2000000, 1000000, false}, // past a (wrong) duration counts as finished
    };
    StoreFixture f;
    addPlaylist(f, 1);
    addEntries(f, 1, MediaKind::movie, {"m"});
    addEntries(f, 1, MediaKind::live, {"m"}); // same id, other kind: never in the movie list
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.positionMs << " of " << c.durationMs.value_or(-1));
        // Clearing history per case, so each case sees only its own two rows.
        f.exec("DELETE FROM watch_history");
        await(f.db().userLists().saveProgress(QStringLiteral("movie|m"), c.positionMs, c.durationMs,
                                              std::nullopt));
        // The same progress under the live key must not make the movie list non-empty.
        await(f.db().userLists().saveProgress(QStringLiteral("live|m"), c.positionMs, c.durationMs,
                                              std::nullopt));
        EXPECT_EQ(await(f.db().userLists().hasContinue(MediaKind::movie)), c.listed);
        // No series history exists, so the series kind is always false.
        EXPECT_FALSE(await(f.db().userLists().hasContinue(MediaKind::series)));

        QObject context;
        std::optional<QStringList> listed;
        // A new watch per case; it must deliver even an empty list, which ASSERT_TRUE(listed)
        // checks.
        auto watch = f.db().userLists().watchContinue(MediaKind::movie, &context,
                                                      [&](QList<MediaItem> items) { listed = names(items); });
        settle(f);
        ASSERT_TRUE(listed);
        EXPECT_EQ(*listed, c.listed ? QStringList{"M"} : QStringList{});
    }
}

// Positions of past programmes stay while the programme can still play: its channel is there with an
// archive that reaches back to its start. They never show in continue watching.
TEST(UserListsHistory, CatchupPositionsGoOnceTheirProgrammeLeftTheArchive) {
    constexpr qint64 now = 1800000000;
    constexpr qint64 day = 24 * 3600;
    StoreFixture f;
    addPlaylist(f, 1);
    addEntries(f, 1, MediaKind::live, {"three", "unstated", "none"});
    addEntries(f, 1, MediaKind::movie, {"film"});
    f.exec("UPDATE media_items SET catchup_mode = 'xc', catchup_days = 3 WHERE external_id = 'three';"
           "UPDATE media_items SET catchup_mode = 'shift' WHERE external_id = 'unstated';");
    // Stored item keys are filled in before history is saved, so the catchup check can use them.
    await(f.db().fillItemKeys());
    const struct {
        const char* channel;
        qint64 age;
        bool kept;
    } cases[] = {
        {"three", day, true},         {"three", 3 * day + 60, false}, {"unstated", 6 * day, true},
        {"unstated", 8 * day, false}, {"none", day, false},           {"gone", day, false},
    };
    QStringList kept;
    for (const auto& c : cases) {
        // A catchup key is "live|<channel>@catchup:<start seconds>", for example start = now -
        // 86400 for one day ago.
        const QString key =
            QStringLiteral("live|%1@catchup:%2").arg(QLatin1String(c.channel)).arg(now - c.age);
        // 600000 of 3600000 passes the continue thresholds, yet no catchup position is listed, as
        // the next check shows.
        await(f.db().userLists().saveProgress(key, 600000, 3600000, std::nullopt));
        if (c.kept)
            kept << key;
    }
    await(f.db().userLists().saveProgress(QStringLiteral("movie|film"), 600000, 3600000, std::nullopt));
    EXPECT_FALSE(await(f.db().userLists().hasContinue(MediaKind::live)));

    // Four cases are marked not kept. A second call finds nothing left and returns 0.
    EXPECT_EQ(await(f.db().userLists().dropLapsedCatchupHistory(now)), 4);
    // The movie's history has no catchup part and is never dropped.
    kept << QStringLiteral("movie|film");
    kept.sort();
    EXPECT_EQ(f.column("SELECT item_key FROM watch_history ORDER BY item_key"), kept);
    EXPECT_EQ(await(f.db().userLists().dropLapsedCatchupHistory(now)), 0);
}

TEST(UserListsHistory, SaveProgressReplacesEveryColumn) {
    StoreFixture f;
    const QString key = QStringLiteral("series|s");
    // A key with no history gives nullopt.
    EXPECT_EQ(await(f.db().userLists().historyFor(key)), std::nullopt);

    // Cut to whole seconds, since last_watched is stored in seconds; otherwise the lower bound
    // could fail by a fraction.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    await(f.db().userLists().saveProgress(key, 300000, 2400000, 4));
    auto first = await(f.db().userLists().historyFor(key));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->positionMs, 300000);
    EXPECT_EQ(first->durationMs, 2400000);
    EXPECT_EQ(first->episodeIndex, 4);
    EXPECT_GE(first->lastWatched, start);
    EXPECT_LE(first->lastWatched, QDateTime::currentDateTime());

    // Zeroing the time means the next save must write a new time for the check at the end to pass.
    f.exec("UPDATE watch_history SET last_watched = 0");
    // Null duration and episode replace the old values; they are not merged with them.
    await(f.db().userLists().saveProgress(key, 5000, std::nullopt, std::nullopt));
    auto second = await(f.db().userLists().historyFor(key));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->positionMs, 5000);
    EXPECT_EQ(second->durationMs, std::nullopt);
    EXPECT_EQ(second->episodeIndex, std::nullopt);
    EXPECT_GE(second->lastWatched, start);
    // Both saves wrote the same key, and only one row exists.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM watch_history"), 1);
}

TEST(UserListsHistory, ContinueWatchingFollowsHistoryAndCatalog) {
    StoreFixture f;
    addPlaylist(f, 1);
    addPlaylist(f, 2);
    addEntries(f, 1, MediaKind::movie, {"a", "b"});
    addEntries(f, 2, MediaKind::movie, {"a"}); // listed once although two rows match
    QObject context;
    QList<QStringList> seen;
    auto watch = f.db().userLists().watchContinue(MediaKind::movie, &context,
                                                  [&](QList<MediaItem> items) { seen.append(names(items)); });
    settle(f);
    ASSERT_EQ(seen.size(), 1);
    // The first delivery comes even with no history.
    EXPECT_EQ(seen.last(), QStringList{});

    // 200000 ms with no duration passes the 2 minute bound.
    await(f.db().userLists().saveProgress(QStringLiteral("movie|a"), 200000, std::nullopt, std::nullopt));
    settle(f);
    EXPECT_EQ(seen.last(), QStringList{"A"});
    await(f.db().userLists().saveProgress(QStringLiteral("movie|b"), 200000, 5000000, std::nullopt));
    // Most recently watched first; seconds are the stored resolution, so set the times apart.
    f.exec("UPDATE watch_history SET last_watched = 1000 WHERE item_key = 'movie|a';"
           "UPDATE watch_history SET last_watched = 2000 WHERE item_key = 'movie|b'");
    settle(f);
    EXPECT_EQ(seen.last(), (QStringList{"B", "A"}));

    // A re-import replaces the catalog rows: "b" is gone, then comes back.
    const qsizetype before = seen.size();
    // The whole catalog is replaced in one transaction; the watch must react to it.
    await(f.db().transaction([](SqlConnection& c) {
        c.run("DELETE FROM media_items");
        c.run("INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, external_id, "
              "sort_index) VALUES (1, 'movie', 'A', 'a', '', 'a', 0)");
    }));
    settle(f);
    EXPECT_GT(seen.size(), before);
    EXPECT_EQ(seen.last(), QStringList{"A"});
    // History is kept when its entry leaves the catalog, and comes back into the list with the
    // entry.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM watch_history"), 2);
    addEntries(f, 1, MediaKind::movie, {"b"});
    settle(f);
    EXPECT_EQ(seen.last(), (QStringList{"B", "A"}));
}

TEST(UserListsPlaylists, DemoIsNeverListedAndDeletingKeepsUserData) {
    StoreFixture f;
    addPlaylist(f, 3, QStringLiteral("xtream"));
    addPlaylist(f, 1, QStringLiteral("demo"));
    addPlaylist(f, 2);
    QObject context;
    QList<QList<qint64>> seen;
    auto watch = f.db().userLists().watchPlaylists(&context, [&](QList<Playlist> playlists) {
        QList<qint64> ids;
        for (const Playlist& p : playlists)
            ids << p.id;
        seen.append(ids);
    });
    settle(f);
    ASSERT_EQ(seen.size(), 1);
    // The demo playlist is left out; 2 comes before 3 even though 3 was inserted first.
    EXPECT_EQ(seen.last(), (QList<qint64>{2, 3}));

    const auto found = await(f.db().userLists().playlistById(3));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, QStringLiteral("P3"));
    EXPECT_EQ(found->kind, QStringLiteral("xtream"));
    // playlistById does not filter out demo playlists.
    EXPECT_EQ(await(f.db().userLists().playlistById(1))->kind, QStringLiteral("demo")); // by id it is found
    EXPECT_EQ(await(f.db().userLists().playlistById(42)), std::nullopt);

    f.exec(
        "INSERT INTO categories (id, playlist_id, kind, name, sort_index) VALUES (7, 2, 'live', 'News', 0)");
    addEntries(f, 2, MediaKind::live, {"a"});
    addEntries(f, 3, MediaKind::live, {"b"});
    await(f.db().userLists().toggleFavorite(entry(MediaKind::live, QStringLiteral("a"))));
    await(f.db().userLists().saveProgress(QStringLiteral("live|a"), 1, std::nullopt, std::nullopt));
    f.exec("INSERT INTO hidden_channels (item_key) VALUES ('live|a');"
           "INSERT INTO channel_order (scope, item_key, position) VALUES ('all', 'live|a', 0)");

    // deletePlaylist returns the number of playlists removed: 1, then 0 for an id already gone.
    EXPECT_EQ(await(f.db().userLists().deletePlaylist(2)), 1);
    EXPECT_EQ(await(f.db().userLists().deletePlaylist(2)), 0);
    settle(f);
    EXPECT_EQ(seen.last(), QList<qint64>{3});
    // The playlist's categories and entries go with it, while playlist 3's entry B stays.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM categories"), 0);
    EXPECT_EQ(f.column("SELECT name FROM media_items"), QStringList{"B"});
    // Tables keyed by item key keep their rows after the delete.
    for (const char* table : {"favorites", "watch_history", "hidden_channels", "channel_order"})
        EXPECT_EQ(f.scalar(QByteArray("SELECT count(*) FROM ") + table), 1) << table;
}

namespace {

// The lists as first written: every entry's key computed by the key rule during the join.
constexpr const char* kKeyRule =
    "m.kind || '|' || COALESCE(m.external_id, NULLIF(m.stream_url, ''), 'name:' || m.name)";

QStringList referenceIds(StoreFixture& f, const QByteArray& sql) {
    return f.column(sql);
}

// Row ids as strings, to compare with the text that f.column returns.
QStringList idsOf(const QList<MediaItem>& items) {
    QStringList ids;
    for (const MediaItem& item : items)
        ids << QString::number(item.id);
    return ids;
}

// Three playlists whose entries share keys across playlists, categories and kinds (the same channel
// imported twice, a movie and a live channel with one id), keyed by id, by an empty id, by stream
// address and by name; row ids that do not follow provider order, equal and missing times added; a hidden
// category and hidden channels; favourites and history that tie on their order terms, miss the catalog or
// fall outside the continue thresholds. Deterministic.
void buildUserCatalog(StoreFixture& f) {
    await(f.db().transaction([](SqlConnection& c) {
        c.run(
            "INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P1', 'm3u', ''), (2, 'P2', 'm3u', ''), "
            "(3, 'P3', 'xtream', '')");
        c.run("INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
              "(1, 1, 'live', '1', 'News', 0), (2, 2, 'live', '2', 'Kids', 0), (3, 3, 'movie', '3', 'Kids', "
              "0)");
        c.run("INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Kids'), ('movie', 'Kids')");
        // A fixed seed and fixed call order make the data the same on every run. Adding or moving
        // a next() call changes every row after it, and with them the counts the test asserts.
        quint32 state = 7;
        const auto next = [&state](quint32 below) {
            // A linear congruential step; the upper bits taken modulo below give a value from 0 to
            // below - 1.
            state = state * 1103515245u + 12345u;
            return (state >> 16) % below;
        };
        const char* kinds[] = {"live", "movie", "series"};
        for (int i = 0; i < 240; ++i) {
            // For example, i = 10 with next = 0 gives 970, and i = 0 with next = 1 gives 2000. i
            // stops at 239, so 1000 - 717 = 283 keeps the quint32 from wrapping.
            const quint32 id = 1000 - 3 * quint32(i) + next(3) * 1000; // ids against provider order
            // Keys 0 to 39 fall into four groups: multiples of 4 get id k<key>, 1 gets an empty
            // id, other even keys get a stream url, and the rest are keyed by name.
            const int key = int(next(40));
            const QString kind = QString::fromLatin1(kinds[next(3)]);
            // Keys: by id (k7), by an empty id, by stream address, by name.
            std::optional<QString> externalId;
            QString stream;
            if (key % 4 == 0)
                externalId = QStringLiteral("k%1").arg(key);
            else if (key == 1)
                externalId = QString();
            else if (key % 4 == 2)
                stream = QStringLiteral("http://s/%1").arg(key);
            const qint64 playlist = 1 + next(3);
            // One row in four gets a category from 1 to 3, whatever its playlist; 0 is stored as
            // NULL through NULLIF.
            const qint64 category = next(4) == 0 ? qint64(1 + next(3)) : 0; // 0: none
            // Only four values, so equal times added are common; 0 is stored as NULL.
            const qint64 added = next(4); // 0: unknown; the others tie often
            c.run(
                "INSERT OR IGNORE INTO media_items (id, playlist_id, category_id, kind, name, "
                "name_normalized, stream_url, external_id, sort_index, added) VALUES (?1, ?2, NULLIF(?3, 0), "
                "?4, ?5, ?6, ?7, ?8, ?9, NULLIF(?10, 0))",
                qint64(id), playlist, category, kind, QStringLiteral("N%1").arg(key),
                QStringLiteral("n%1").arg(key), stream, externalId, qint64(next(5)), added);
        }
        // Live rows whose id is a multiple of 5 are hidden by key; DISTINCT because several rows
        // can share a key.
        c.run("INSERT INTO hidden_channels (item_key) SELECT DISTINCT " + QByteArray(kKeyRule) +
              " FROM media_items m WHERE kind = 'live' AND id % 5 = 0");
        // Every key gets a favourite and a history row in all three kinds, including keys the
        // catalog lacks.
        for (int key = 0; key < 42; ++key) { // 40 and 41 are in no catalog row
            for (const char* kind : kinds) {
                // The tail follows kKeyRule's branches for each key group, so these keys match
                // catalog rows built above.
                const QString tail = key % 4 == 0   ? QStringLiteral("k%1").arg(key)
                                     : key == 1     ? QString()
                                     : key % 4 == 2 ? QStringLiteral("http://s/%1").arg(key)
                                                    : QStringLiteral("name:N%1").arg(key);
                const QString itemKey = QString::fromLatin1(kind) + u'|' + tail;
                // added_at and position take values from 0 to 2 only, so rows often tie on both.
                c.run("INSERT INTO favorites (item_key, added_at, position) VALUES (?1, ?2, ?3)", itemKey,
                      qint64(next(3)), qint64(next(3)));
                const qint64 duration = 1000000;
                // About one in six rows gets 100000, below the 120000 bound; about one in six of
                // the rest gets 990000, past 95% of the duration; the rest get 200000.
                const qint64 position = next(6) == 0 ? 100000 : next(6) == 0 ? 990000 : 200000;
                // About one in three history rows has no duration, so only the lower bound applies
                // to it.
                c.run("INSERT INTO watch_history (item_key, last_watched, position_ms, duration_ms) VALUES "
                      "(?1, ?2, ?3, ?4)",
                      itemKey, qint64(next(4)), position, next(3) == 0 ? std::optional<qint64>() : duration);
            }
        }
    }));
}

} // namespace

// The lists find entries through their stored keys; they must list the same rows in the same order as
// the join through the key rule, also while some rows have no stored key yet.
TEST(UserListsLists, EqualTheJoinThroughTheKeyRule) {
    StoreFixture f;
    buildUserCatalog(f);
    ASSERT_GT(f.scalar("SELECT count(*) FROM media_items"), 150);
    // More than 10 favourite keys match several catalog rows, so merging duplicates is really
    // tested.
    ASSERT_GT(f.scalar("SELECT count(*) FROM (SELECT f.item_key FROM favorites f JOIN media_items m ON "
                       "f.item_key = " +
                       QByteArray(kKeyRule) + " GROUP BY f.item_key HAVING count(*) > 1)"),
              10);

    const auto compare = [&f](const char* state, bool seriesStarted = true) {
        SCOPED_TRACE(state);
        for (const std::optional<MediaKind> kind :
             {std::optional<MediaKind>(), std::optional(MediaKind::live), std::optional(MediaKind::movie),
              std::optional(MediaKind::series)}) {
            // A kind becomes a quoted SQL literal; with no kind, "NULL IS NULL" makes the
            // reference take every kind.
            const QByteArray name = kind ? "'" + mediaKindName(*kind).toUtf8() + "'" : QByteArray("NULL");
            SCOPED_TRACE(name.constData());
            QStringList favorites;
            {
                QObject context;
                auto watch = f.db().userLists().watchFavorites(
                    kind, &context, [&](QList<MediaItem> items) { favorites = idsOf(items); });
                settle(f);
            }
            if (kind) {
                EXPECT_EQ(idsOf(await(f.db().userLists().favoriteItems(*kind))), favorites);
            }
            EXPECT_FALSE(favorites.isEmpty());
            // The reference does not exclude hidden categories or channels, so the lists must show
            // them as well.
            EXPECT_EQ(favorites,
                      referenceIds(f, "SELECT m.id FROM favorites f JOIN media_items m ON f.item_key = " +
                                          QByteArray(kKeyRule) + " WHERE " + name + " IS NULL OR m.kind = " +
                                          name + " GROUP BY f.item_key ORDER BY f.position, f.added_at"));
            // Continue watching is only checked per kind.
            if (!kind)
                continue;
            // The same thresholds as ContinueWatchingThresholds: at least 120000 ms, and below 95%
            // of the duration if one is set.
            const QByteArray watched =
                "FROM watch_history h JOIN media_items m ON h.item_key = " + QByteArray(kKeyRule) +
                " WHERE m.kind = " + name +
                " AND h.position_ms >= 120000 AND (h.duration_ms IS NULL OR "
                "h.position_ms < h.duration_ms * 0.95)";
            const QStringList continued = referenceIds(
                f, "SELECT m.id " + watched + " GROUP BY h.item_key ORDER BY h.last_watched DESC");
            // The data must give each kind a non-empty continue list, except series once their
            // history is zeroed.
            EXPECT_EQ(continued.isEmpty(), kind == MediaKind::series && !seriesStarted);
            QStringList listed;
            QObject context;
            auto watch = f.db().userLists().watchContinue(
                *kind, &context, [&](QList<MediaItem> items) { listed = idsOf(items); });
            settle(f);
            EXPECT_EQ(listed, continued);
            // hasContinue must be true exactly when some started, unfinished history row of the
            // kind joins a catalog row.
            EXPECT_EQ(await(f.db().userLists().hasContinue(*kind)),
                      f.scalar("SELECT EXISTS (SELECT 1 " + watched + ")") == 1);
        }
    };
    // With every stored key cleared, the lists must still find entries through the key rule.
    f.exec("UPDATE media_items SET item_key = NULL");
    compare("no stored keys");
    // The "m." prefixes are removed so the rule works in an UPDATE without an alias; only even ids
    // get a key.
    f.exec("UPDATE media_items SET item_key = " + QByteArray(kKeyRule).replace("m.", "") +
           " WHERE id % 2 = 0");
    compare("half the keys stored");
    await(f.db().fillItemKeys());
    compare("every key stored");

    // hasContinue is false where no history row of the kind is started and unfinished.
    f.exec("UPDATE watch_history SET position_ms = 0 WHERE item_key LIKE 'series|%'");
    compare("no series started", false);
}
