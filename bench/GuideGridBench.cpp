/*
 * Times the programme grid over a large store in a real window and prints each result as one JSON
 * line tagged "guide-grid". When the store file is missing it is first filled with a shaped
 * catalog and a synthetic guide by buildGuide. Screen owns the services and the QML engine, counts
 * swapped frames, and its wait helpers spin the event loop until the grid model reaches a state
 * and then ask for one more frame. The order of steps matters: the browse screens are visited
 * first to take the memory baseline. The grid stays open after its last open run, so the day jumps
 * and key scrolling act on that same grid.
 */
#include "BenchSupport.h"
#include "ShapedCatalog.h"
#include "StallMeter.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "GuideGridModel.h"
#include "GuideQueries.h"
#include "ImageCache.h"
#include "ItemSource.h"
#include "Localization.h"
#include "SqlConnection.h"
#include "Store.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace koru42;
using namespace koru42::bench;

namespace {

// Seconds in one day, used for the guide's span and its start offset.
constexpr qint64 kDay = 24 * 3600;

// A guide of `days` days around `now` (half before, half after) for the first `channels` live entries
// of the catalog, written as a guide read leaves it: programmes of 30 to 120 minutes with a title and a
// description of a typical length, every other channel with an archive of a week.
void buildGuide(SqlConnection& c, int channels, int days, qint64 now) {
    // The source hangs off the first playlist only (LIMIT 1), with `now` as its load time and
    // generation 1, the same generation the channel rows below use.
    c.run("INSERT INTO guide_sources (playlist_id, origin, url, position, generation, loaded_at) SELECT id, "
          "'panel', 'xmltv.php', 0, 1, ?1 FROM playlists LIMIT 1",
          now);
    // Read right after the insert, before any other insert changes the last row id.
    const qint64 source = c.lastInsertRowId();
    // The channels at the top of the all-channels list: the user's order first.
    auto entries =
        c.prepare("SELECT m.playlist_id, m.item_key, m.name FROM media_items m LEFT JOIN channel_order o "
                  "ON o.scope = 'all' AND o.item_key = m.item_key WHERE m.kind = 'live' ORDER BY "
                  "o.position IS NULL, o.position, m.sort_index LIMIT ?1");
    // The limit is the requested channel count, so a catalog with fewer live entries gets fewer
    // guide channels.
    entries.bindAll(qint64(channels));
    auto channel = c.prepare("INSERT INTO guide_channels (source_id, generation, channel_id, names) VALUES "
                             "(?1, 1, ?2, ?3)");
    auto programme = c.prepare("INSERT INTO guide_programmes (channel_ref, start, stop, title, description, "
                               "categories) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    auto match =
        c.prepare("INSERT INTO guide_matches (playlist_id, item_key, channel_ref) VALUES (?1, ?2, ?3)");
    // days / 2 is integer division: 14 days start 7 days before now, and 1 day gives 0, so the
    // guide starts at now floored to the grid step. `last` adds the full span either way, so the
    // guide is always `days` days long.
    const qint64 first = GuideGridModel::floorToStep(now - days / 2 * kDay);
    const qint64 last = first + days * kDay;
    // Cycled by k % 7, and k starts at the channel's index, so rows begin at different points of
    // the cycle and their boundaries are staggered: channel 2 opens with a 5400 s programme,
    // channel 3 with a 7200 s one.
    const qint64 lengths[] = {1800, 2700, 3600, 5400, 7200, 1800, 3600};
    const QString description = QStringLiteral(
        "Eine Sendung über Menschen, Orte und Geschichten aus aller Welt, mit Gästen im Studio und Berichten "
        "von unterwegs; dazu das Wetter und ein Blick auf den nächsten Tag.");
    // Counts the channels written; it names each channel "ch<n>" and appears in its programme
    // titles.
    int n = 0;
    while (entries.step()) {
        channel.bindAll(source, QStringLiteral("ch%1").arg(n), entries.text(2));
        channel.run();
        // Reset after each run so the same prepared statement can be bound again for the next row;
        // the programme and match statements follow the same pattern.
        channel.reset();
        // Taken before the programme inserts, which would replace the last inserted row id.
        const qint64 ref = c.lastInsertRowId();
        int k = n;
        // Programmes follow back to back until one starts at or after `last`. The final stop is
        // not clamped, so the last programme may run past the span. k also numbers the titles.
        for (qint64 start = first; start < last; ++k) {
            const qint64 stop = start + lengths[k % 7];
            programme.bindAll(ref, start, stop, QStringLiteral("Sendung %1 auf Kanal %2").arg(k).arg(n),
                              description, QStringLiteral("Magazin"));
            programme.run();
            programme.reset();
            start = stop;
        }
        // Ties the catalog entry of the current query row (playlist id and item key) to the guide
        // channel just written.
        match.bindAll(entries.int64(0), entries.text(1), ref);
        match.run();
        match.reset();
        ++n;
    }
    // Catch-up of 7 days goes on matched live entries with an even sort index. The subquery
    // compares the item key only, not the playlist.
    c.run("UPDATE media_items SET catchup_mode = 'xc', catchup_days = 7 WHERE kind = 'live' AND sort_index % "
          "2 = 0 "
          "AND item_key IN (SELECT item_key FROM guide_matches)");
}

// Resident set size in kB, read from the VmRSS line of /proc/self/status. For "VmRSS:\t 123456 kB"
// the text after the prefix trims to "123456 kB" and its first word gives 123456. Returns -1 when
// the file cannot be opened or has no such line.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The application window over the store, as the program shows it.
struct Screen {
    // Declared before the engine, so the engine is destroyed first, while the services still
    // exist.
    std::unique_ptr<AppServices> services;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QObject* shell = nullptr;
    // Counts swapped frames. The waits below take a snapshot of it and wait for it to grow.
    int frames = 0;

    bool open(const QString& path, const QString& imageDir) {
        // Options for the engine the services start with; both outputs are set to "null".
        const EngineOptions quiet{{"vo", "null"}, {"ao", "null"}};
        // Blocks until the services have started. The scope instance is set before Main.qml loads,
        // so it already points at them when the shell is created.
        services.reset(sync::await(AppServices::start(path, quiet)));
        ServiceScope::setInstance(services.get());
        registerTranslationEngine(&engine);
        installImageCache(&engine, imageDir);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
        // Nothing loaded, so there is no window to measure.
        if (engine.rootObjects().isEmpty())
            return false;
        // The first root object is taken to be the window, and it is resized to the 1280x720 the
        // benchmark describes.
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->resize(1280, 720);
        // The window is the connection's context, so the counting stops when the window goes away.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; });
        shell = window->findChild<QObject*>(QStringLiteral("shell"));
        // Succeeds only if the shell object exists and more than two frames swapped within 10 s.
        return shell && spinUntil([this] { return frames > 2; }, 10000);
    }
    // Clears the cached components and unsets the scope instance before the members are destroyed.
    ~Screen() {
        engine.clearComponentCache();
        ServiceScope::setInstance(nullptr);
    }
    // Null when no visible item named "guideView" exists. The open loop relies on this to see that
    // the grid has closed.
    QQuickItem* guide() { return findVisible(window->contentItem(), QStringLiteral("guideView")); }
    GuideGridModel* grid() {
        QQuickItem* view = guide();
        return view ? view->property("grid").value<GuideGridModel*>() : nullptr;
    }
    // Until the first rows show their channels (names, before any programme) and a frame has drawn them.
    double untilChannels(const QElapsedTimer& clock) {
        if (!spinUntil(
                [this] {
                    GuideGridModel* model = grid();
                    // Ready as soon as the first row has been loaded, before any programme
                    // arrives.
                    return model && model->source() && model->source()->rowCount() > 0 &&
                           model->source()->loadedAt(0).has_value();
                },
                10000))
            return -1;
        return nextFrame(clock);
    }
    // Until the rows on screen have their programmes and a frame has drawn them; -1 on time-out.
    double untilDrawn(const QElapsedTimer& clock) {
        if (!spinUntil(
                [this] {
                    GuideGridModel* model = grid();
                    // Ready once the model reports itself filled and has at least one row.
                    return model && model->filled() && model->source() && model->source()->rowCount() > 0;
                },
                10000))
            return -1;
        return nextFrame(clock);
    }
    // The frame after what was waited for (asked for: an unchanged screen draws none by itself).
    double nextFrame(const QElapsedTimer& clock) {
        // `frames` only grows on a swap, so the screen is asked to update; an unchanged screen
        // would draw no frame of its own. Returns -1 if no frame comes within 2 s. Otherwise it
        // returns the time since the caller's clock started, so the result includes the wait
        // before it.
        const int seen = frames;
        window->update();
        if (!spinUntil([&] { return frames > seen; }, 2000))
            return -1;
        return elapsedMs(clock);
    }
    // One key and the frame that shows its effect.
    double key(Qt::Key k) {
        // Times from the key click to the next swapped frame. If none comes within 2 s, the
        // timeout is not checked and the roughly 2000 ms elapsed is still returned.
        QElapsedTimer clock;
        clock.start();
        const int seen = frames;
        QTest::keyClick(window, k);
        spinUntil([&] { return frames > seen; }, 2000);
        return elapsedMs(clock);
    }
};

} // namespace

// Returns 0 on success, 1 when the window does not come up or the grid does not fill, and the
// usage error's code on bad options.
int runGuideGrid(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the programme grid over a large store in a real 1280x720 window (needs a display, e.g. "
        "xvfb-run): the window query of 200 channels by 4 hours, opening the grid to its channels and "
        "programmes drawn, jumps to another day and back to now, key scrolling (frame times, the longest "
        "time the UI thread did not serve its event loop) and resident memory against the browse screens."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Store to use; made with a shaped catalog and a guide when missing."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Entries of a store made here."),
                      QStringLiteral("N"), QStringLiteral("300000")});
    parser.addOption({QStringLiteral("channels"),
                      QStringLiteral("Channels with a guide in a store made here."), QStringLiteral("N"),
                      QStringLiteral("2500")});
    parser.addOption({QStringLiteral("days"), QStringLiteral("Days of guide in a store made here."),
                      QStringLiteral("N"), QStringLiteral("14")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs of each measurement."),
                      QStringLiteral("N"), QStringLiteral("5")});
    // Holds an exit code when parsing ends the run, for example after help or a parse error.
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty())
        return usageError(parser, QStringLiteral("--db is required"));
    Shape shape;
    bool ok = false;
    shape.entries = parser.value(QStringLiteral("size")).toInt(&ok);
    // Fewer than 10000 entries, or a value that is not a number, is refused.
    if (!ok || shape.entries < 10000)
        return usageError(parser, QStringLiteral("--size takes a number of at least 10000"));
    const int channels = positiveOption(parser, QStringLiteral("channels"));
    const int days = positiveOption(parser, QStringLiteral("days"));
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    // positiveOption's results are checked here. A value below 1 stops the run.
    if (channels < 1 || days < 1 || runs < 1)
        return usageError(parser, QStringLiteral("--channels, --days and --runs take positive numbers"));

    // Takes the fields by value so it can add the bench and op keys before printing.
    const auto line = [](const QString& op, QJsonObject fields) {
        fields.insert(QStringLiteral("bench"), QStringLiteral("guide-grid"));
        fields.insert(QStringLiteral("op"), op);
        printJsonLine(fields);
    };
    // Taken once, so a store made here and the window queries below agree on what "now" is.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // An existing store is used as it is. --size, --channels and --days then have no effect, and
    // no "made" line is printed.
    if (!QFile::exists(path)) {
        QElapsedTimer clock;
        clock.start();
        Store made(path);
        // Catalog and guide are written in one transaction on the store.
        sync::await(made.transaction([&](SqlConnection& c) {
            buildShapedCatalog(c, shape);
            buildGuide(c, channels, days, now);
        }));
        line(QStringLiteral("made"), {{QStringLiteral("entries"), shape.entries},
                                      {QStringLiteral("channels"), channels},
                                      {QStringLiteral("days"), days},
                                      {QStringLiteral("ms"), roundedMs(elapsedMs(clock))}});
    }

    // The image cache lives in this temporary directory, which is removed when the function
    // returns.
    QTemporaryDir images;
    Screen screen;
    if (!screen.open(path, images.filePath(QStringLiteral("images")))) {
        std::fprintf(stderr, "koru42-bench guide-grid: the window did not come up\n");
        return 1;
    }
    // The browse screens first: the live tab, all channels, its first page drawn.
    screen.services->settings()->setLastCategory(MediaKind::live, std::nullopt);
    QMetaObject::invokeMethod(screen.shell, "select", Q_ARG(QVariant, QStringLiteral("movies")));
    spinUntil([] { return false; }, 1500);
    QMetaObject::invokeMethod(screen.shell, "select", Q_ARG(QVariant, QStringLiteral("live")));
    spinUntil([] { return false; }, 1500);
    // Baseline for the final over_browse_kb figure.
    const qint64 browseKb = residentKb();
    line(QStringLiteral("memory"),
         {{QStringLiteral("after"), QStringLiteral("browse screens")}, {QStringLiteral("rss_kb"), browseKb}});

    // The store's window query alone: 200 channels by 4 hours, on the worker (the SQL's own time) and
    // as the screen waits for it (the hop to the worker and back included).
    const QList<qint64> ids = sync::await(screen.services->store()->run([](SqlConnection& c) {
        // The ids of the first 200 entries, in sort order, that have a guide match. Every id in
        // the window query therefore has a guide channel.
        QList<qint64> out;
        auto stmt = c.prepare("SELECT i.id FROM media_items i JOIN guide_matches m ON m.playlist_id = "
                              "i.playlist_id AND m.item_key = i.item_key ORDER BY i.sort_index LIMIT 200");
        while (stmt.step())
            out << stmt.int64(0);
        return out;
    }));
    QList<double> sqlMs;
    QList<double> callMs;
    int cells = 0;
    for (int r = 0; r < runs; ++r) {
        // Each run moves the 4-hour window 10 minutes later: run 0 starts an hour before now, run
        // 2 starts 40 minutes before now.
        const qint64 from = now - 3600 + r * 600;
        QElapsedTimer call;
        call.start();
        // `inside` is timed on the worker around the query alone, while `call` also covers the
        // trip to the worker and back. `cells` is reset in each run, so the last run's programme
        // count is the one reported.
        const double inside = sync::await(screen.services->store()->run([&](SqlConnection& c) {
            QElapsedTimer clock;
            clock.start();
            const auto window = ops::guideWindow(c, ids, from, from + 4 * 3600);
            const double ms = elapsedMs(clock);
            cells = 0;
            for (const auto& row : window)
                cells += int(row.size());
            return ms;
        }));
        callMs << elapsedMs(call);
        sqlMs << inside;
    }
    line(QStringLiteral("window_query"), {{QStringLiteral("channels"), int(ids.size())},
                                          {QStringLiteral("hours"), 4},
                                          {QStringLiteral("programmes"), cells},
                                          {QStringLiteral("median_sql_ms"), roundedMs(median(sqlMs))},
                                          {QStringLiteral("median_call_ms"), roundedMs(median(callMs))}});

    // Opening the grid (all channels) to its channels and programmes drawn, and closing it again.
    StallMeter stalls;
    QList<double> opens;
    QList<double> channelsShown;
    // The longest stall over all open runs.
    double openStall = 0;
    for (int r = 0; r < runs; ++r) {
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        // An empty QVariant opens the grid on all channels. Both waits share one clock, so the
        // channel time and the drawn time count from the same start. A -1 from untilChannels still
        // enters the median, and only a failed untilDrawn stops the run.
        QMetaObject::invokeMethod(screen.window, "openGuide", Q_ARG(QVariant, QVariant()));
        channelsShown << screen.untilChannels(clock);
        const double ms = screen.untilDrawn(clock);
        openStall = std::max(openStall, stalls.stopMs());
        // Prints the model's row and view state, or "no grid", before giving up.
        if (ms < 0) {
            GuideGridModel* model = screen.grid();
            std::fprintf(stderr, "koru42-bench guide-grid: the grid did not fill (%s)\n",
                         model ? qPrintable(QStringLiteral("rows %1 from %2, first %3, view %4+%5")
                                                .arg(model->source() ? model->source()->rowCount() : -1)
                                                .arg(model->firstRow())
                                                .arg(model->visibleRows())
                                                .arg(model->viewStart())
                                                .arg(model->viewSeconds()))
                               : "no grid");
            return 1;
        }
        opens << ms;
        // The grid is closed between runs but stays open after the last one, for the jumps and
        // keys below. Each close waits until the view is gone and then idles for 300 ms.
        if (r + 1 < runs) {
            QMetaObject::invokeMethod(screen.guide(), "close");
            spinUntil([&] { return screen.guide() == nullptr; }, 5000);
            spinUntil([] { return false; }, 300);
        }
    }
    QJsonArray openRuns;
    for (const double ms : opens)
        openRuns.append(roundedMs(ms));
    line(QStringLiteral("open"), {{QStringLiteral("runs"), openRuns},
                                  {QStringLiteral("median_ms"), roundedMs(median(opens))},
                                  {QStringLiteral("median_channels_ms"), roundedMs(median(channelsShown))},
                                  {QStringLiteral("longest_ui_stall_ms"), roundedMs(openStall)}});
    GuideGridModel* grid = screen.grid();
    // Waits until the open grid lists more than three days, and then samples memory with the grid
    // open.
    spinUntil([&] { return grid->days().size() > 3; }, 5000);
    const qint64 memoryGrid = residentKb();

    // Jumps to other days and back to now.
    QList<double> dayJumps;
    QList<double> nowJumps;
    double jumpStall = 0;
    const int today = grid->dayIndex();
    for (int r = 0; r < runs; ++r) {
        // Days are cycled from two after today. If the target lands on today, the next day is
        // taken instead: with 5 days and today at 2, run 0 goes to 4, run 1 to 0, and run 3 gets 7
        // % 5 = 2, so it moves on to 3.
        const int target = (today + 2 + r) % int(grid->days().size());
        stalls.start();
        QElapsedTimer day;
        day.start();
        grid->selectDay(target == today ? (target + 1) % int(grid->days().size()) : target);
        // The jump to the day and the jump back to now are timed separately. Each one runs until
        // its rows are drawn.
        dayJumps << screen.untilDrawn(day);
        QElapsedTimer back;
        back.start();
        grid->jumpToNow();
        nowJumps << screen.untilDrawn(back);
        jumpStall = std::max(jumpStall, stalls.stopMs());
    }
    // The 1.0 percentile is the largest value.
    line(QStringLiteral("jump"), {{QStringLiteral("median_day_ms"), roundedMs(median(dayJumps))},
                                  {QStringLiteral("max_day_ms"), roundedMs(percentile(dayJumps, 1.0))},
                                  {QStringLiteral("median_now_ms"), roundedMs(median(nowJumps))},
                                  {QStringLiteral("max_now_ms"), roundedMs(percentile(nowJumps, 1.0))},
                                  {QStringLiteral("longest_ui_stall_ms"), roundedMs(jumpStall)}});

    // Key scrolling: down through the channels, pages of them, along the time and back.
    const struct {
        Qt::Key key;
        int presses;
        const char* name;
    } keys[] = {{Qt::Key_Down, 300, "down"},
                {Qt::Key_PageDown, 40, "pageDown"},
                {Qt::Key_Right, 120, "right"},
                {Qt::Key_Left, 120, "left"},
                {Qt::Key_PageUp, 40, "pageUp"}};
    // The sequences run one after another without resetting, so each starts where the previous one
    // left the focus. Each records its own per-press frame times and its own longest stall.
    for (const auto& k : keys) {
        QList<double> frames;
        stalls.start();
        for (int i = 0; i < k.presses; ++i)
            frames << screen.key(k.key);
        const double stall = stalls.stopMs();
        // Counts the presses whose frame took longer than 50 ms.
        const auto over = std::count_if(frames.cbegin(), frames.cend(), [](double ms) { return ms > 50; });
        line(QStringLiteral("keys"), {{QStringLiteral("key"), QString::fromLatin1(k.name)},
                                      {QStringLiteral("presses"), k.presses},
                                      {QStringLiteral("p50_ms"), roundedMs(percentile(frames, 0.5))},
                                      {QStringLiteral("p95_ms"), roundedMs(percentile(frames, 0.95))},
                                      {QStringLiteral("max_ms"), roundedMs(percentile(frames, 1.0))},
                                      {QStringLiteral("frames_over_50_ms"), int(over)},
                                      {QStringLiteral("longest_ui_stall_ms"), roundedMs(stall)}});
    }
    // over_browse_kb is the growth from the browse-screen baseline to after the scrolling.
    const qint64 afterKb = residentKb();
    line(QStringLiteral("memory"), {{QStringLiteral("after"), QStringLiteral("grid and scrolling")},
                                    {QStringLiteral("rss_kb"), afterKb},
                                    {QStringLiteral("grid_open_rss_kb"), memoryGrid},
                                    {QStringLiteral("over_browse_kb"), afterKb - browseKb}});
    return 0;
}
