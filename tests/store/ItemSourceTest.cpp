/*
 * Tests the paged and list-backed item sources behind catalog views. PagedStore fills a fresh
 * store with numbered live entries. It hands PagedItems a PageFetcher whose count and page
 * callbacks run real SQL on the store's worker and record each call, so tests can check which
 * pages were asked for and when. Reads go through itemAt or the model's data roles; replies arrive
 * asynchronously, and the tests wait for them with waitUntil or settle. LogCapture collects Qt log
 * output, both the logged load failures and the model tester's warnings.
 */
#include "StoreFixture.h"

#include "ItemKey.h"
#include "ItemSource.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Zero-padded to five digits, so 130 gives "Eintrag 00130" and names sort in the same order as
// positions.
QString entryName(int i) {
    return QStringLiteral("Eintrag %1").arg(i, 5, 10, QLatin1Char('0'));
}

// A store file holding `rows` live entries named by their position, and a page fetcher that reads
// them with real SQL through the store's worker and counts what it was asked for.
class PagedStore {
public:
    // All rows go in one transaction. sortIndex equals the position, so a page query ordered by
    // sort_index returns entryName(offset) first.
    explicit PagedStore(int rows) {
        await(f.db().transaction([rows](SqlConnection& c) {
            const qint64 playlist =
                ops::insertRow(c, "playlists",
                               PlaylistsCompanion{.name = "Test", .kind = "m3u", .url = QString()}.columns());
            for (int i = 0; i < rows; ++i) {
                MediaItemsCompanion item;
                item.playlistId = playlist;
                item.kind = MediaKind::live;
                item.name = entryName(i);
                item.nameNormalized = entryName(i).toLower();
                item.streamUrl = QStringLiteral("http://example.test/%1").arg(i);
                item.sortIndex = i;
                ops::insertRow(c, "media_items", item.columns());
            }
        }));
    }

    // The lambdas capture this, so a fetcher must not outlive its PagedStore. Each call is
    // recorded before its query is queued.
    PageFetcher fetcher() {
        return PageFetcher{
            .count =
                [this] {
                    // Lets tests tell reads, which must not count, apart from init, which does.
                    ++countCalls;
                    return f.db().run([](SqlConnection& c) {
                        auto stmt = c.prepare("SELECT count(*) FROM media_items");
                        stmt.step();
                        return int(stmt.int64(0));
                    });
                },
            .page =
                [this](int offset, int limit) {
                    // Recorded on request, not on reply, so tests can see asks made while a page
                    // is still pending.
                    pageOffsets << offset;
                    return f.db().run([offset, limit](SqlConnection& c) {
                        auto stmt =
                            c.prepare("SELECT * FROM media_items ORDER BY sort_index LIMIT ? OFFSET ?");
                        stmt.bindAll(limit, offset);
                        QList<MediaItem> rows;
                        while (stmt.step())
                            rows << readMediaItem(stmt);
                        return rows;
                    });
                },
        };
    }

    // Lets every reply of jobs issued so far reach the UI thread: the worker answers in order.
    void settle() {
        // The result is ignored; only the job's place at the end of the queue matters.
        await(f.db().run([](SqlConnection&) { return 0; }));
    }

    StoreFixture f;
    int countCalls = 0;
    QList<int> pageOffsets;
};

// Touching the first row of a page starts its load. Returns true once the page sits in the cache,
// false if waitUntil gives up first.
bool loadPage(PagedItems& source, int page) {
    source.itemAt(page * PagedItems::kPageSize);
    return waitUntil([&] { return source.cachedPages().contains(page); });
}

// Collects log lines while it lives.
class LogCapture {
public:
    // Installs itself as the global handler and keeps the previous one, which the destructor puts
    // back.
    LogCapture() {
        current_ = this;
        previous_ = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(previous_);
        current_ = nullptr;
    }
    QStringList lines;

private:
    // Messages that arrive while no capture is current are dropped, not forwarded to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (current_)
            current_->lines << message;
    }
    static inline LogCapture* current_ = nullptr;
    QtMessageHandler previous_;
};

// A complete movie entry for the ListSource test. Its key comes from the external id, so id 1
// gives "movie|1".
MediaItem listItem(qint64 id, const QString& name) {
    MediaItem item;
    item.id = id;
    item.name = name;
    item.kind = MediaKind::movie;
    item.logoUrl = QStringLiteral("http://example.test/%1.png").arg(id);
    item.externalId = QString::number(id);
    item.itemKey = favoriteKey(item);
    item.year = QStringLiteral("1999");
    item.rating = 7.5;
    return item;
}

} // namespace

// The offsets show pages of 120 rows. Rows 119 and 5 share page 0, and row 120 starts page 1. The
// second read of page 0, made while it is still pending, asks for nothing new.
TEST(PagedItems, AsksForEachMissingPageOnceWhileItIsPending) {
    PagedStore store(400);
    PagedItems source(store.fetcher());

    EXPECT_FALSE(source.itemAt(119));
    EXPECT_FALSE(source.itemAt(120));
    EXPECT_FALSE(source.itemAt(5));
    EXPECT_EQ(store.pageOffsets, (QList<int>{0, 120}));
    EXPECT_TRUE(source.isLoading(0));

    // cachedPages lists loaded pages in ascending order, so this waits for both replies.
    ASSERT_TRUE(waitUntil([&] { return source.cachedPages() == QList<int>{0, 1}; }));
    EXPECT_EQ(source.itemAt(5)->name, entryName(5));
    EXPECT_EQ(source.itemAt(119)->name, entryName(119));
    EXPECT_EQ(source.itemAt(120)->name, entryName(120));
    EXPECT_EQ(store.pageOffsets, (QList<int>{0, 120}));
    EXPECT_EQ(store.countCalls, 0) << "counting is init's job";
}

TEST(PagedItems, IndexPastTheRowsOfTheLastPageGivesNothingAndLoadsNothing) {
    // 250 rows fill pages 0 and 1, and page 2 holds rows 240 to 249. Rows 250 and 359 fall inside
    // page 2's range but past the data.
    PagedStore store(250); // the last page, 2, holds 10 rows
    PagedItems source(store.fetcher());
    ASSERT_TRUE(loadPage(source, 2));

    EXPECT_EQ(source.itemAt(249)->name, entryName(249));
    EXPECT_FALSE(source.itemAt(250));
    EXPECT_FALSE(source.itemAt(359));
    // Only page 2 was ever requested: reads past its ten rows fetch nothing.
    EXPECT_EQ(store.pageOffsets, (QList<int>{240}));
}

TEST(PagedItems, KeepsAtMost24PagesDroppingTheFarthest) {
    PagedStore store(50 * PagedItems::kPageSize);
    PagedItems source(store.fetcher());

    // Loading pages 0 to 24 in turn means the 25th load evicts page 0, the one farthest from the
    // newly loaded page 24, which leaves pages 1 to 24.
    for (int page = 0; page < 25; ++page) {
        ASSERT_TRUE(loadPage(source, page)) << page;
        ASSERT_LE(source.cachedPages().size(), PagedItems::kMaxCachedPages) << page;
    }
    QList<int> expected;
    for (int page = 1; page <= 24; ++page)
        expected << page;
    EXPECT_EQ(source.cachedPages(), expected);

    // Page 0 comes back on demand; the farthest from it, 24, makes room.
    EXPECT_FALSE(source.itemAt(0));
    // The miss is requested at once, before any reply. Reloading page 0 then evicts page 24, which
    // is 24 pages away.
    EXPECT_EQ(store.pageOffsets.last(), 0);
    ASSERT_TRUE(waitUntil([&] { return source.itemAt(0).has_value(); }));
    EXPECT_EQ(source.itemAt(0)->name, entryName(0));
    expected.removeLast();
    expected.prepend(0);
    EXPECT_EQ(source.cachedPages(), expected);

    // Distance decides, not age: a jump to 40 drops 0; going back to 24 then drops 1, not 40.
    ASSERT_TRUE(loadPage(source, 40));
    EXPECT_FALSE(source.cachedPages().contains(0));
    ASSERT_TRUE(loadPage(source, 24));
    EXPECT_FALSE(source.cachedPages().contains(1));
    EXPECT_TRUE(source.cachedPages().contains(40));
    EXPECT_EQ(source.cachedPages().size(), PagedItems::kMaxCachedPages);
}

// Before init the source reports count -1, counted false and no rows. One count reply then raises
// changed, countChanged and modelReset once each.
TEST(PagedItems, CountingSetsTheCountAndResetsTheModel) {
    PagedStore store(300);
    PagedItems source(store.fetcher());
    QSignalSpy changed(&source, &ItemSource::changed);
    QSignalSpy countChanged(&source, &ItemSource::countChanged);
    QSignalSpy reset(&source, &QAbstractItemModel::modelReset);

    EXPECT_EQ(source.property("count").toInt(), -1);
    EXPECT_FALSE(source.property("counted").toBool());
    EXPECT_EQ(source.rowCount(), 0);

    source.init();
    ASSERT_TRUE(waitUntil([&] { return source.count().has_value(); }));
    EXPECT_EQ(source.count(), 300);
    EXPECT_EQ(source.property("count").toInt(), 300);
    EXPECT_TRUE(source.property("counted").toBool());
    EXPECT_EQ(source.rowCount(), 300);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(countChanged.count(), 1);
    EXPECT_EQ(reset.count(), 1);
}

TEST(PagedItems, AfterDisposeLateResultsChangeNothingAndNotifyNobody) {
    PagedStore store(300);
    PagedItems source(store.fetcher());
    QSignalSpy changed(&source, &ItemSource::changed);
    QSignalSpy countChanged(&source, &ItemSource::countChanged);
    QSignalSpy reset(&source, &QAbstractItemModel::modelReset);
    QSignalSpy dataChanged(&source, &QAbstractItemModel::dataChanged);

    source.init();
    source.itemAt(0);
    // dispose comes after both the count and page 0 are queued, so their replies arrive after it;
    // settle waits for them before the checks.
    source.dispose();
    store.settle();

    EXPECT_EQ(store.countCalls, 1);
    EXPECT_EQ(store.pageOffsets, (QList<int>{0}));
    // Neither late reply was stored, and page 0 no longer counts as loading.
    EXPECT_FALSE(source.count());
    EXPECT_TRUE(source.cachedPages().isEmpty());
    EXPECT_FALSE(source.isLoading(0));
    EXPECT_EQ(changed.count() + countChanged.count() + reset.count() + dataChanged.count(), 0);

    EXPECT_FALSE(source.itemAt(0));
    EXPECT_EQ(store.pageOffsets, (QList<int>{0})) << "a disposed source loads nothing more";
}

TEST(PagedItems, FailedPageIsLoggedAndTriedAgainOnTheNextRead) {
    PagedStore store(200);
    PagedItems source(store.fetcher());
    LogCapture log;

    // Renaming the table makes the page query fail on the worker without touching the fetcher or
    // the source.
    store.f.exec("ALTER TABLE media_items RENAME TO parked_items");
    EXPECT_FALSE(source.itemAt(130));
    // A failed load clears its pending state and caches nothing, so the page is free to be asked
    // for again.
    ASSERT_TRUE(waitUntil([&] { return !source.isLoading(1); }));
    EXPECT_TRUE(source.cachedPages().isEmpty());
    ASSERT_EQ(log.lines.size(), 1);
    EXPECT_TRUE(log.lines[0].startsWith("Katalog-Seite 1 konnte nicht geladen werden: "))
        << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains("no such table")) << log.lines[0].toStdString();

    // With the table back, the next read of row 130 asks for page 1 again. The offsets show two
    // requests at 120, and the successful load logs nothing more.
    store.f.exec("ALTER TABLE parked_items RENAME TO media_items");
    EXPECT_FALSE(source.itemAt(130));
    EXPECT_EQ(store.pageOffsets, (QList<int>{120, 120}));
    ASSERT_TRUE(waitUntil([&] { return source.itemAt(130).has_value(); }));
    EXPECT_EQ(source.itemAt(130)->name, entryName(130));
    EXPECT_EQ(log.lines.size(), 1);
}

TEST(PagedItems, ArrivingPageAnnouncesExactlyItsRows) {
    struct Case {
        const char* name;
        int rows;
        bool counted;
        int page;
        std::optional<std::pair<int, int>> range; // nothing: rows not in the model yet
    };
    // Ranges are the rows of one page clipped to the count, so with 300 rows page 2 ends at row
    // 299, not 359. Before counting the model has no rows, so only changed is emitted.
    const Case cases[] = {
        {"first page", 300, true, 0, std::pair{0, 119}},
        {"middle page", 300, true, 1, std::pair{120, 239}},
        {"short last page", 300, true, 2, std::pair{240, 299}},
        {"before counting", 300, false, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PagedStore store(c.rows);
        PagedItems source(store.fetcher());
        // init runs before the spies are made, so its own modelReset and changed are not counted.
        if (c.counted) {
            source.init();
            ASSERT_TRUE(waitUntil([&] { return source.count().has_value(); }));
        }
        QSignalSpy changed(&source, &ItemSource::changed);
        QSignalSpy dataChanged(&source, &QAbstractItemModel::dataChanged);

        ASSERT_TRUE(loadPage(source, c.page));
        EXPECT_EQ(changed.count(), 1);
        if (!c.range) {
            EXPECT_EQ(dataChanged.count(), 0);
            continue;
        }
        ASSERT_EQ(dataChanged.count(), 1);
        EXPECT_EQ(dataChanged[0][0].toModelIndex().row(), c.range->first);
        EXPECT_EQ(dataChanged[0][1].toModelIndex().row(), c.range->second);
    }
}

TEST(PagedItems, ReadsInEitherHalfOfALoadedPageAskForTheNeighbourOnThatSide) {
    constexpr int size = PagedItems::kPageSize;
    PagedStore store(9 * size); // pages 0 to 8
    PagedItems source(store.fetcher());
    source.init();
    ASSERT_TRUE(waitUntil([&] { return source.count().has_value(); }));
    ASSERT_TRUE(loadPage(source, 3));
    const int start = 3 * size;

    // Page 3 spans rows 360 to 479. Row 419 is in the lower half and asks for page 2, while 420
    // and 479 are in the upper half and ask for page 4 only once.
    source.itemAt(start + size / 2 - 1);
    EXPECT_EQ(store.pageOffsets, (QList<int>{3 * size, 2 * size}));
    source.itemAt(start + size / 2);
    source.itemAt(start + size - 1);
    EXPECT_EQ(store.pageOffsets, (QList<int>{3 * size, 2 * size, 4 * size}))
        << "a pending page is asked for once";
    ASSERT_TRUE(waitUntil([&] { return source.cachedPages() == QList<int>{2, 3, 4}; }));
    // Row 361 is in the lower half again, but page 2 is already cached.
    source.itemAt(start + 1);
    EXPECT_EQ(store.pageOffsets.size(), 3) << "a loaded neighbour is not asked for again";

    // No neighbour before the first page or past the last.
    ASSERT_TRUE(loadPage(source, 0));
    ASSERT_TRUE(loadPage(source, 8));
    // Row 0 lies in the lower half of page 0 and row 1079 in the upper half of page 8, and neither
    // has a neighbour on that side, so the cleared list stays empty.
    store.pageOffsets.clear();
    source.itemAt(0);
    source.itemAt(9 * size - 1);
    EXPECT_EQ(store.pageOffsets, QList<int>{});
}

TEST(PagedItems, RowsReadByTheViewLoadTheirPageAndThenShowTheEntry) {
    PagedStore store(300);
    PagedItems source(store.fetcher());
    source.init();
    ASSERT_TRUE(waitUntil([&] { return source.count().has_value(); }));
    const auto roles = source.roleNames();
    const int loading = roles.key("loading");
    const int item = roles.key("item");
    const int name = roles.key("name");
    const QModelIndex row = source.index(130);

    // Reading a role of an unloaded row starts the load of its page and reports loading with a
    // null item. Row 131, on the same page, does not ask again.
    EXPECT_TRUE(source.data(row, loading).toBool());
    EXPECT_TRUE(source.data(row, item).isNull());
    EXPECT_TRUE(source.data(source.index(131), loading).toBool());
    EXPECT_EQ(store.pageOffsets, (QList<int>{120}));

    ASSERT_TRUE(waitUntil([&] { return !source.data(row, loading).toBool(); }));
    EXPECT_EQ(source.data(row, name).toString(), entryName(130));
    const QVariantMap map = source.data(row, item).toMap();
    EXPECT_EQ(map["name"].toString(), entryName(130));
    EXPECT_EQ(map["kind"].toString(), "live");
    EXPECT_EQ(map["streamUrl"].toString(), "http://example.test/130");
    // Unset optional fields come out as null variants, not as empty strings.
    EXPECT_TRUE(map["logoUrl"].isNull());
    EXPECT_TRUE(map["channelNumber"].isNull());
    EXPECT_GT(map["id"].toLongLong(), 0);
    EXPECT_EQ(source.get(130).toMap(), map);
    // get mirrors the item role by row, and an index out of range gives a null variant.
    EXPECT_TRUE(source.get(-1).isNull());
}

TEST(PagedItems, PassesTheItemModelChecks) {
    LogCapture log;
    PagedStore store(500);
    PagedItems source(store.fetcher());
    // Warning mode reports failures as log messages. The capture is made first, so it sees them.
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);

    source.init();
    ASSERT_TRUE(waitUntil([&] { return source.count().has_value(); }));
    // Rows 0, 200 and 499 sit on pages 0, 1 and 4, so three pages load.
    for (int row : {0, 200, 499})
        source.data(source.index(row), ItemSource::NameRole);
    ASSERT_TRUE(waitUntil([&] { return source.cachedPages().size() == 3; }));
    EXPECT_EQ(source.data(source.index(499), ItemSource::NameRole).toString(), entryName(499));
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}

TEST(PagedItems, OverTheStoreServesTheCatalogQuery) {
    PagedStore store(300);
    // Built over the store itself rather than a PageFetcher. The store holds only live rows, so
    // the movie source counts 0.
    PagedItems live(store.f.db(), MediaKind::live, std::nullopt, SortMode::Provider);
    PagedItems movies(store.f.db(), MediaKind::movie, std::nullopt, SortMode::Provider);
    live.init();
    movies.init();
    ASSERT_TRUE(waitUntil([&] { return live.count() && movies.count(); }));
    EXPECT_EQ(live.count(), 300);
    EXPECT_EQ(movies.count(), 0);

    ASSERT_TRUE(loadPage(live, 2));
    EXPECT_EQ(live.itemAt(299)->name, entryName(299));
    EXPECT_FALSE(live.itemAt(300));
}

TEST(ListSource, ServesItsListOnceSet) {
    ListSource source;
    QSignalSpy changed(&source, &ItemSource::changed);
    QSignalSpy reset(&source, &QAbstractItemModel::modelReset);
    LogCapture log;
    QAbstractItemModelTester tester(&source, QAbstractItemModelTester::FailureReportingMode::Warning);

    // Before setItems the list is uncounted: count is empty and reads as -1, with no rows.
    EXPECT_FALSE(source.count());
    EXPECT_EQ(source.property("count").toInt(), -1);
    EXPECT_EQ(source.rowCount(), 0);
    EXPECT_FALSE(source.itemAt(0));

    const MediaItem a = listItem(1, "Alpha");
    const MediaItem b = listItem(2, "Beta");
    // Setting items counts them at once, with no asynchronous load, so reads right after see them
    // and no row reports loading.
    source.setItems({a, b});
    EXPECT_EQ(source.count(), 2);
    EXPECT_TRUE(source.property("counted").toBool());
    EXPECT_EQ(source.itemAt(1), b);
    EXPECT_FALSE(source.itemAt(2));
    EXPECT_FALSE(source.itemAt(-1));
    EXPECT_FALSE(source.data(source.index(0), ItemSource::LoadingRole).toBool());
    EXPECT_EQ(source.data(source.index(1), ItemSource::NameRole).toString(), "Beta");
    EXPECT_EQ(source.data(source.index(1), ItemSource::LogoUrlRole).toString(), "http://example.test/2.png");
    const QVariantMap map = source.data(source.index(0), ItemSource::ItemRole).toMap();
    EXPECT_EQ(map["itemKey"].toString(), "movie|1");
    EXPECT_EQ(map["kind"].toString(), "movie");
    EXPECT_EQ(map["year"].toString(), "1999");
    EXPECT_DOUBLE_EQ(map["rating"].toDouble(), 7.5);

    // An empty list is counted as 0, not reset to uncounted. Each setItems raises one changed and
    // one modelReset.
    source.setItems({});
    EXPECT_EQ(source.count(), 0);
    EXPECT_TRUE(source.property("counted").toBool());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_TRUE(log.lines.isEmpty()) << log.lines.join('\n').toStdString();
}
