#include "BenchSupport.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "AppDatabase.h"
#include "SqlConnection.h"
#include "StoreOps.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>

#include <array>
#include <cstdint>

using namespace koru42;
using namespace koru42::bench;

namespace {

// The catalog shape of a large real provider: one playlist, about 1500 categories, a tenth of them
// hidden, hundreds of hidden and ordered channels, and a user with favourites and history.
struct Shape {
    int entries = 300000;
    int liveCategories = 600;
    int movieCategories = 600;
    int seriesCategories = 300;
    int bigCategorySize = 2000; // the first category of each kind
    int hiddenChannels = 500;
    int orderedChannels = 300;
    int favorites = 500;
    int history = 500;
};

// Deterministic, so that runs compare.
struct Rng {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

const std::array<const char*, 24> kWords{"Müller",   "Şahin", "Öztürk",    "Gülşen", "Straße", "Çiçek",
                                         "İstanbul", "Köln",  "Ağrı",      "Nord",   "Kino",   "Sport",
                                         "Haber",    "Welt",  "Doku",      "Yıldız", "Ärzte",  "Über",
                                         "Fußball",  "Türk",  "Abenteuer", "Krimi",  "Musik",  "Familie"};

QString lowered(const QString& name) {
    // Bench data only needs a stable lower-case form for sorting and search.
    QString out = name.toLower();
    static const std::pair<QChar, const char*> table[] = {{u'ä', "a"}, {u'ö', "o"}, {u'ü', "u"}, {u'ß', "ss"},
                                                          {u'ç', "c"}, {u'ı', "i"}, {u'ş', "s"}, {u'ğ', "g"}};
    for (const auto& [from, to] : table)
        out.replace(from, QLatin1String(to));
    return out;
}

int categoryOf(int index, int categories, int big) {
    if (index < big)
        return 0;
    return 1 + (index - big) % (categories - 1);
}

void build(SqlConnection& c, const Shape& shape) {
    Rng rng{42};
    c.run("INSERT INTO playlists (name, kind, url, username, password) VALUES ('Bench', 'xtream', "
          "'http://127.0.0.1:8080', 'user', 'pass')");
    const qint64 playlist = c.lastInsertRowId();
    const int counts[3] = {shape.entries * 35 / 100, shape.entries / 2,
                           shape.entries - shape.entries * 35 / 100 - shape.entries / 2};
    const int categoryCounts[3] = {shape.liveCategories, shape.movieCategories, shape.seriesCategories};

    auto insertCategory =
        c.prepare("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)");
    auto insertItem = c.prepare("INSERT INTO media_items (playlist_id, category_id, kind, name, "
                                "name_normalized, logo_url, stream_url, "
                                "external_id, channel_number, sort_index, year, rating, added) VALUES (?1, "
                                "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                "?10, ?11, ?12, ?13)");
    qint64 externalId = 1;
    for (int k = 0; k < 3; ++k) {
        const MediaKind kind = kAllMediaKinds[size_t(k)];
        const QString kindName = mediaKindName(kind);
        QList<qint64> categoryIds;
        for (int i = 0; i < categoryCounts[k]; ++i) {
            const QString name =
                QStringLiteral("%1 %2 %3").arg(kindName, QString::fromUtf8(kWords[size_t(i % 24)])).arg(i);
            insertCategory.bindAll(playlist, kindName, QString::number(k * 10000 + i), name, qint64(i));
            insertCategory.run();
            insertCategory.reset();
            categoryIds << c.lastInsertRowId();
        }
        for (int i = 0; i < counts[k]; ++i) {
            QString name = QStringLiteral("%1 %2 %3 %4")
                               .arg(QString::fromUtf8(kWords[size_t(rng.below(24))]),
                                    QString::fromUtf8(kWords[size_t(rng.below(24))]),
                                    QString::fromUtf8(kWords[size_t(rng.below(24))]))
                               .arg(i + 1);
            std::optional<QString> year;
            if (kind != MediaKind::live) {
                year = QString::number(1950 + rng.below(75));
                name += QStringLiteral(" (") + *year + u')';
            }
            const qint64 id = externalId++;
            const QString stream =
                QStringLiteral("http://127.0.0.1:8080/%1/user/pass/%2.%3")
                    .arg(kindName)
                    .arg(id)
                    .arg(kind == MediaKind::live ? QStringLiteral("ts") : QStringLiteral("mkv"));
            const std::optional<double> rating = kind == MediaKind::live || rng.below(5) == 0
                                                     ? std::nullopt
                                                     : std::optional<double>(rng.below(100) / 10.0);
            const std::optional<qint64> added =
                rng.below(10) == 0 ? std::nullopt : std::optional<qint64>(1500000000 + rng.below(200000000));
            insertItem.bindAll(
                playlist, categoryIds[categoryOf(i, categoryCounts[k], shape.bigCategorySize)], kindName,
                name, lowered(name), QStringLiteral("http://img.example/logo/%1.png").arg(id), stream,
                QString::number(id), kind == MediaKind::live ? std::optional<qint64>(i + 1) : std::nullopt,
                qint64(i), year, rating, added);
            insertItem.run();
            insertItem.reset();
        }
    }
    ops::fillItemKeys(c);

    // Every tenth category hidden.
    c.run("INSERT INTO hidden_categories (kind, name) SELECT kind, name FROM categories WHERE sort_index % "
          "10 = 5");
    c.run("INSERT INTO hidden_channels (item_key) SELECT item_key FROM media_items WHERE kind = 'live' AND "
          "sort_index % 200 = 7 LIMIT ?1",
          shape.hiddenChannels);
    // Half of the ordered channels in the all-channels list, half in the big live category.
    c.run("INSERT INTO channel_order (scope, item_key, position) SELECT 'all', item_key, 1000 - sort_index "
          "FROM "
          "media_items WHERE kind = 'live' AND sort_index % 300 = 11 LIMIT ?1",
          shape.orderedChannels / 2);
    c.run("INSERT INTO channel_order (scope, item_key, position) SELECT 'cat:' || c.name, m.item_key, "
          "m.sort_index "
          "FROM media_items m JOIN categories c ON c.id = m.category_id WHERE m.kind = 'live' AND "
          "c.sort_index = 0 "
          "AND m.sort_index % 13 = 3 LIMIT ?1",
          shape.orderedChannels / 2);
    c.run(
        "INSERT INTO favorites (item_key, added_at, position) SELECT item_key, 1700000000, row_number() OVER "
        "(PARTITION BY kind ORDER BY id) FROM media_items WHERE id % 599 = 1 LIMIT ?1",
        shape.favorites);
    c.run("INSERT INTO watch_history (item_key, last_watched, position_ms, duration_ms) SELECT item_key, "
          "1700000000 "
          "+ id, 300000, 6000000 FROM media_items WHERE kind <> 'live' AND id % 397 = 3 LIMIT ?1",
          shape.history);
}

template <typename T>
double timeTask(const std::function<QCoro::Task<T>()>& start, int runs, T* last = nullptr) {
    sync::await(start()); // warm the page cache and the statement cache
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        T value = sync::await(start());
        times << elapsedMs(clock);
        if (last)
            *last = std::move(value);
    }
    return roundedMs(median(times));
}

// The first result of a re-emitting query, timed from subscription.
double timeWatch(AppDatabase& db, MediaKind kind, int runs, int* rows) {
    QList<double> times;
    for (int i = 0; i < runs + 1; ++i) {
        QObject context;
        bool done = false;
        QElapsedTimer clock;
        clock.start();
        double ms = 0;
        auto watch = db.userLists().watchContinue(kind, &context, [&](QList<MediaItem> items) {
            ms = elapsedMs(clock);
            *rows = int(items.size());
            done = true;
        });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (i > 0)
            times << ms;
    }
    return roundedMs(median(times));
}

} // namespace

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
    const int runs = parser.value(QStringLiteral("runs")).toInt(&ok);
    if (!ok || runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));

    const bool fresh = parser.isSet(QStringLiteral("rebuild")) || !QFile::exists(path);
    if (fresh) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    AppDatabase db(path);
    if (fresh) {
        QElapsedTimer clock;
        clock.start();
        sync::await(db.transaction([shape](SqlConnection& c) { build(c, shape); }));
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("queries")},
                       {QStringLiteral("op"), QStringLiteral("build")},
                       {QStringLiteral("entries"), shape.entries},
                       {QStringLiteral("ms"), roundedMs(elapsedMs(clock))}});
    }

    const auto bigCategory = [&](MediaKind kind) {
        return sync::await(db.run([kind](SqlConnection& c) {
            auto stmt = c.prepare("SELECT id FROM categories WHERE kind = ?1 AND sort_index = 0");
            stmt.bindAll(mediaKindName(kind));
            return stmt.step() ? stmt.int64(0) : qint64(-1);
        }));
    };
    const auto line = [](const QString& op, QJsonObject fields, double ms) {
        fields.insert(QStringLiteral("bench"), QStringLiteral("queries"));
        fields.insert(QStringLiteral("op"), op);
        fields.insert(QStringLiteral("ms"), ms);
        printJsonLine(fields);
    };

    for (MediaKind kind : {MediaKind::live, MediaKind::movie}) {
        const QString kindName = mediaKindName(kind);
        const qint64 category = bigCategory(kind);
        for (SortMode sort : kAllSortModes) {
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
    for (MediaKind kind : kAllMediaKinds) {
        QList<Category> categories;
        const double ms = timeTask<QList<Category>>([&] { return db.catalog().categoriesWithItems(kind); },
                                                    runs, &categories);
        line(
            QStringLiteral("categoriesWithItems"),
            {{QStringLiteral("kind"), mediaKindName(kind)}, {QStringLiteral("rows"), int(categories.size())}},
            ms);
    }
    for (const QString& query :
         {QStringLiteral("muller kino"), QStringLiteral("sahin haber"), QStringLiteral("st")}) {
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
        const double continueMs = timeWatch(db, kind, runs, &rows);
        line(QStringLiteral("watchContinue"),
             {{QStringLiteral("kind"), kindName}, {QStringLiteral("rows"), rows}}, continueMs);
        bool any = false;
        const double hasMs = timeTask<bool>([&] { return db.userLists().hasContinue(kind); }, runs, &any);
        line(QStringLiteral("hasContinue"),
             {{QStringLiteral("kind"), kindName}, {QStringLiteral("result"), any}}, hasMs);
    }
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("queries")},
                   {QStringLiteral("op"), QStringLiteral("peak")},
                   {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    return 0;
}
