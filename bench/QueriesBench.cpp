/*
 * Times the store's read paths over a large generated catalog and prints one JSON line per
 * measurement. runQueries builds the database with buildShapedCatalog when the file is missing or
 * --rebuild is given, and optionally resets the locks. It then measures, in this order, catalog
 * pages, counts, category lists, the search index and searches, and the user lists. Each
 * measurement runs a query several times through timeTask or timeWatch, blocking on the coroutine
 * with sync::await, and reports the median in ms. A final line reports peak memory.
 */
#include "BenchSupport.h"
#include "ShapedCatalog.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "Locks.h"
#include "NameIndex.h"
#include "SqlConnection.h"
#include "Store.h"
#include "StoreOps.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

using namespace koru42;
using namespace koru42::bench;

namespace {

// Runs the task once untimed, then `runs` timed times, and returns the rounded median; times 4, 5
// and 9 ms give 5. When `last` is given, it ends up holding the value of the final run, which the
// caller reports as rows, counts or hits.
template <typename T>
double timeTask(const std::function<QCoro::Task<T>()>& start, int runs, T* last = nullptr) {
    sync::await(start()); // warm the page cache and the statement cache
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        T value = sync::await(start());
        // The time is read before the value is moved into `last`, so moving a large result is not
        // part of the measurement.
        times << elapsedMs(clock);
        if (last)
            *last = std::move(value);
    }
    return roundedMs(median(times));
}

// The first result of a re-emitting query, timed from subscription.
double timeWatch(Store& db, MediaKind kind, int runs, int* rows) {
    QList<double> times;
    // Runs once more than asked and drops the first time (i == 0), like the warm-up in timeTask.
    // Each pass subscribes afresh, so each time spans from subscription to the first emission.
    for (int i = 0; i < runs + 1; ++i) {
        QObject context;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        double ms = 0;
        // The callback writes the time and the row count into locals captured by reference. Only
        // the first emission is waited for, and `*rows` ends up holding the row count of the last
        // pass.
        auto watch = db.userLists().watchContinue(kind, &context, [&](QList<MediaItem> items) {
            ms = elapsedMs(clock);
            *rows = int(items.size());
            done = true;
        });
        // Blocks in the event loop until the first emission arrives. WaitForMoreEvents sleeps
        // between events instead of spinning, so the wait itself does not compete with the query
        // for the CPU.
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (i > 0)
            times << ms;
    }
    return roundedMs(median(times));
}

} // namespace

// Returns 0 after printing every measurement, or the exit code from parseArguments or usageError
// when the arguments are rejected.
int runQueries(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times catalog pages, counts, search and user lists over a large "
                       "generated catalog."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("db"), QStringLiteral("Database file; built when missing."), QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Entries of the catalog when building."),
                      QStringLiteral("N"), QStringLiteral("300000")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("Repetitions per measurement; the median is printed."),
                      QStringLiteral("N"), QStringLiteral("15")});
    parser.addOption(
        {QStringLiteral("rebuild"), QStringLiteral("Build the catalog even when the file exists.")});
    parser.addOption({QStringLiteral("locks"),
                      QStringLiteral("Locks this many categories of each kind (the largest left open) and as "
                                     "many entries, and measures with the lock closed; 0 lifts every lock."),
                      QStringLiteral("N")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty())
        return usageError(parser, QStringLiteral("--db is required"));
    Shape shape;
    bool ok = false;
    shape.entries = parser.value(QStringLiteral("size")).toInt(&ok);
    if (!ok || shape.entries < 10000)
        return usageError(parser, QStringLiteral("--size takes a number of at least 10000"));
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));

    // A fresh build removes the database and the files beside it named by these suffixes, so
    // nothing left from an earlier file is opened together with the new one.
    const bool fresh = parser.isSet(QStringLiteral("rebuild")) || !QFile::exists(path);
    if (fresh) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    // Opened only after the removal, so a fresh build starts on an empty file.
    Store db(path);
    if (fresh) {
        QElapsedTimer clock;
        clock.start();
        // The whole catalog is written in one transaction. Its time is printed as a separate
        // "build" line, so it never mixes with the query timings.
        sync::await(db.transaction([shape](SqlConnection& c) { buildShapedCatalog(c, shape); }));
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("queries")},
                       {QStringLiteral("op"), QStringLiteral("build")},
                       {QStringLiteral("entries"), shape.entries},
                       {QStringLiteral("ms"), roundedMs(elapsedMs(clock))}});
    }

    // Locks are cleared before any are set, so --locks N leaves exactly the locks picked here, and
    // --locks 0 picks nothing and only clears. Without --locks, whatever locks the file already
    // holds stay as they are.
    if (parser.isSet(QStringLiteral("locks"))) {
        const int locks = parser.value(QStringLiteral("locks")).toInt();
        sync::await(db.transaction([locks](SqlConnection& c) {
            ops::clearLocks(c);
            for (MediaKind kind : kAllMediaKinds) {
                // sort_index > 0 skips each kind's first category, the large one timed below, so
                // that category stays unlocked; --locks 3 picks the categories with sort_index 1,
                // 2 and 3.
                auto names =
                    c.prepare("SELECT DISTINCT name FROM categories WHERE kind = ?1 AND sort_index > 0 "
                              "ORDER BY sort_index LIMIT ?2");
                names.bindAll(mediaKindName(kind), locks);
                QStringList picked;
                while (names.step())
                    picked << names.text(0);
                names.reset();
                ops::setCategoriesLocked(c, kind, picked, true);
            }
            // Locked entries are spread over the whole table by taking every 997th id, up to N of
            // them.
            auto keys = c.prepare("SELECT item_key FROM media_items WHERE id % 997 = 0 LIMIT ?1");
            keys.bindAll(locks);
            QStringList picked;
            while (keys.step())
                picked << keys.text(0);
            keys.reset();
            ops::setEntriesLocked(c, picked, true);
        }));
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("queries")},
                       {QStringLiteral("op"), QStringLiteral("locks")},
                       {QStringLiteral("per_kind"), locks}});
    }

    // Finds the kind's first category (sort_index 0), which buildShapedCatalog fills with
    // bigCategorySize entries; returns -1 when the kind has none.
    const auto bigCategory = [&](MediaKind kind) {
        return sync::await(db.run([kind](SqlConnection& c) {
            auto stmt = c.prepare("SELECT id FROM categories WHERE kind = ?1 AND sort_index = 0");
            stmt.bindAll(mediaKindName(kind));
            return stmt.step() ? stmt.int64(0) : qint64(-1);
        }));
    };
    // Adds the shared bench, op and ms fields to each measurement's own fields, so every printed
    // line carries the same keys for filtering.
    const auto line = [](const QString& op, QJsonObject fields, double ms) {
        fields.insert(QStringLiteral("bench"), QStringLiteral("queries"));
        fields.insert(QStringLiteral("op"), op);
        fields.insert(QStringLiteral("ms"), ms);
        printJsonLine(fields);
    };

    // Pages and counts are timed for live and movie only; series appear in the category lists,
    // searches and user lists below.
    for (MediaKind kind : {MediaKind::live, MediaKind::movie}) {
        const QString kindName = mediaKindName(kind);
        const qint64 category = bigCategory(kind);
        for (SortMode sort : kAllSortModes) {
            // Each sort is timed over the whole kind (no scope) and within the big category. The
            // label category2000 names the default big-category size, not the size actually built.
            for (const std::optional<qint64> scope :
                 {std::optional<qint64>(), std::optional<qint64>(category)}) {
                QList<MediaItem> rows;
                const double ms = timeTask<QList<MediaItem>>(
                    [&] { return db.catalog().itemsPage(kind, 0, 120, scope, sort); }, runs, &rows);
                line(
                    QStringLiteral("itemsPage"),
                    {{QStringLiteral("kind"), kindName},
                     {QStringLiteral("sort"), sortModeName(sort)},
                     {QStringLiteral("list"), scope ? QStringLiteral("category2000") : QStringLiteral("all")},
                     {QStringLiteral("offset"), 0},
                     {QStringLiteral("rows"), int(rows.size())}},
                    ms);
            }
        }
        // A page at offset 100000 shows the cost of skipping rows. With the default 300000
        // entries, live has 105000, so 120 rows come back. With --size 10000, live has 3500 and
        // the page is empty, which the rows field shows.
        for (SortMode sort : {SortMode::Provider, SortMode::Az, SortMode::Newest, SortMode::Rating}) {
            QList<MediaItem> rows;
            const double ms = timeTask<QList<MediaItem>>(
                [&] { return db.catalog().itemsPage(kind, 100000, 120, std::nullopt, sort); }, runs, &rows);
            line(QStringLiteral("itemsPage"),
                 {{QStringLiteral("kind"), kindName},
                  {QStringLiteral("sort"), sortModeName(sort)},
                  {QStringLiteral("list"), QStringLiteral("all")},
                  {QStringLiteral("offset"), 100000},
                  {QStringLiteral("rows"), int(rows.size())}},
                 ms);
        }
        // Counts are timed for the same two scopes as the first pages, whole kind and big
        // category.
        for (const std::optional<qint64> scope : {std::optional<qint64>(), std::optional<qint64>(category)}) {
            int count = 0;
            const double ms =
                timeTask<int>([&] { return db.catalog().countItems(kind, scope); }, runs, &count);
            line(QStringLiteral("countItems"),
                 {{QStringLiteral("kind"), kindName},
                  {QStringLiteral("list"), scope ? QStringLiteral("category2000") : QStringLiteral("all")},
                  {QStringLiteral("count"), count}},
                 ms);
        }
    }
    // The category lists are timed for every kind, including series.
    for (MediaKind kind : kAllMediaKinds) {
        QList<Category> categories;
        const double ms = timeTask<QList<Category>>([&] { return db.catalog().categoriesWithItems(kind); },
                                                    runs, &categories);
        line(
            QStringLiteral("categoriesWithItems"),
            {{QStringLiteral("kind"), mediaKindName(kind)}, {QStringLiteral("rows"), int(categories.size())}},
            ms);
    }
    {
        // What the search screen has built while the user typed: the names of every entry in memory.
        QList<double> times;
        // Only rebuild is timed, inside the job on the store's connection, so waiting for the job
        // to be scheduled is not counted. The reported bytes are those of the last run.
        qsizetype bytes = 0;
        for (int i = 0; i < runs; ++i) {
            const auto [ms, size] = sync::await(db.run([](SqlConnection& c) {
                NameIndex index;
                QElapsedTimer clock;
                clock.start();
                index.rebuild(c);
                return std::pair(elapsedMs(clock), index.bytes());
            }));
            times << ms;
            bytes = size;
        }
        line(QStringLiteral("searchIndex"), {{QStringLiteral("bytes"), qint64(bytes)}},
             roundedMs(median(times)));
        // Called once before the search loop and outside any timing, so its cost falls into no
        // measurement; the indexes built above are dropped with each job.
        db.catalog().prepareSearch();
    }
    // Two frequent words, two letters, a rare word alone and with a frequent one, and words found
    // nowhere: a search that lists few entries must not cost more than one that lists many.
    for (const QString& query :
         {QStringLiteral("muller kino"), QStringLiteral("sahin haber"), QStringLiteral("st"),
          QStringLiteral("123456"), QStringLiteral("krimi 123456"), QStringLiteral("zebra"),
          QStringLiteral("xq")}) {
        QList<SearchHit> hits;
        const double ms = timeTask<QList<SearchHit>>([&] { return db.catalog().search(query); }, runs, &hits);
        line(QStringLiteral("search"),
             {{QStringLiteral("text"), query}, {QStringLiteral("hits"), int(hits.size())}}, ms);
    }
    for (MediaKind kind : kAllMediaKinds) {
        const QString kindName = mediaKindName(kind);
        QList<MediaItem> favorites;
        const double favoritesMs =
            timeTask<QList<MediaItem>>([&] { return db.userLists().favoriteItems(kind); }, runs, &favorites);
        line(QStringLiteral("favoriteItems"),
             {{QStringLiteral("kind"), kindName}, {QStringLiteral("rows"), int(favorites.size())}},
             favoritesMs);
        int rows = 0;
        // Goes through timeWatch because watchContinue delivers its rows to a callback rather than
        // returning a task.
        const double continueMs = timeWatch(db, kind, runs, &rows);
        line(QStringLiteral("watchContinue"),
             {{QStringLiteral("kind"), kindName}, {QStringLiteral("rows"), rows}}, continueMs);
        bool any = false;
        const double hasMs = timeTask<bool>([&] { return db.userLists().hasContinue(kind); }, runs, &any);
        line(QStringLiteral("hasContinue"),
             {{QStringLiteral("kind"), kindName}, {QStringLiteral("result"), any}}, hasMs);
    }
    // Printed after every measurement, so it covers the whole run including a fresh build.
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("queries")},
                   {QStringLiteral("op"), QStringLiteral("peak")},
                   {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    return 0;
}
