/*
 * Benchmarks the catalog screens in a real window. runBrowse checks its options, builds a shaped
 * store at the given path when no file is there, and then opens the QML shell over that store
 * through Screen. Screen counts swapped frames, and every timing waits on that counter through
 * spinUntil, so a time only ends once a frame has been presented. Tab switches are timed round
 * after round while a StallMeter watches the UI thread. Then, for each view mode, fling scrolls
 * the entries view in fixed steps and times each step to its next frame. Each phase prints one
 * JSON line, and resident memory is read from /proc between phases.
 */
#include "BenchSupport.h"
#include "ShapedCatalog.h"
#include "StallMeter.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "AppServices.h"
#include "AppSettings.h"
#include "ImageCache.h"
#include "Localization.h"
#include "SqlConnection.h"
#include "Store.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace koru42;
using namespace koru42::bench;

namespace {

// The application window over the store, as the program shows it.
struct Screen {
    // Declared before engine, so with members destroyed in reverse order the engine and its QML
    // objects go away while the services still exist.
    std::unique_ptr<AppServices> services;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QObject* shell = nullptr;
    // Count of frameSwapped signals. It only grows, and each wait compares it with a value read
    // earlier to detect the next presented frame.
    int frames = 0;

    // Returns false when Main.qml yields no root object, when no child named shell exists, or when
    // no more than two frames are swapped within 10 s. The services are started synchronously with
    // the vo and ao engine options set to null.
    bool open(const QString& path, const QString& imageDir) {
        const EngineOptions quiet{{"vo", "null"}, {"ao", "null"}};
        services.reset(sync::await(AppServices::start(path, quiet)));
        // The instance is set before the QML loads, so the shell can reach the services while it
        // is being built.
        ServiceScope::setInstance(services.get());
        registerTranslationEngine(&engine);
        installImageCache(&engine, imageDir);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
        if (engine.rootObjects().isEmpty())
            return false;
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        window->resize(1280, 720);
        // The window is the connection's context object, so the counter stops being updated when
        // the window is destroyed.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++frames; });
        shell = window->findChild<QObject*>(QStringLiteral("shell"));
        // Waiting for three swapped frames means the shell has rendered a few frames before any
        // timing starts.
        return shell && spinUntil([this] { return frames > 2; }, 10000);
    }
    // The component cache is cleared and the service instance unset in the body; the engine and
    // then services are destroyed only after it returns.
    ~Screen() {
        engine.clearComponentCache();
        ServiceScope::setInstance(nullptr);
    }

    // This is the item named tabContent found under the window's content item; the tile, row and
    // view lookups below search only inside it.
    QQuickItem* content() { return findVisible(window->contentItem(), QStringLiteral("tabContent")); }
    // The first tile or row of the tab's current page, once it shows its entry.
    bool firstEntryShown() {
        QQuickItem* area = content();
        // A tile view's first delegate is named tile0 and a list's first row is named row0. Either
        // one counts, but only once its present property is true.
        for (const char* name : {"tile0", "row0"}) {
            QQuickItem* first = findVisible(area, QString::fromLatin1(name));
            if (first && first->property("present").toBool())
                return true;
        }
        return false;
    }
    // From the switch to the first frame that draws the first entry of the new tab; -1 on time-out.
    double switchTo(const QString& tab) {
        QElapsedTimer clock;
        clock.start();
        // select is called by name through the meta-object system, with the tab name as a
        // QVariant.
        QMetaObject::invokeMethod(shell, "select", Q_ARG(QVariant, tab));
        if (!spinUntil([this] { return firstEntryShown(); }, 10000))
            return -1;
        // seen is read after the entry shows, so frames > seen needs a swap that happens after
        // that point.
        const int seen = frames;
        if (!spinUntil([&] { return frames > seen; }, 2000))
            return -1;
        return elapsedMs(clock);
    }
    // Prefers itemsGrid over itemsList inside the tab content, and gives null when neither is
    // found.
    QQuickItem* entries() {
        QQuickItem* area = content();
        QQuickItem* grid = findVisible(area, QStringLiteral("itemsGrid"));
        return grid ? grid : findVisible(area, QStringLiteral("itemsList"));
    }
};

// Scrolls through `entries` entries of the current list in `steps` frames; one frame time each,
// from the scroll to the frame that shows it.
QList<double> fling(Screen& screen, QQuickItem* view, int entries, int steps) {
    // The grid is a list of rows; the text list has one entry per row.
    const int perRow = std::max(1, view->property("entriesPerRow").toInt());
    const int count = view->property("count").toInt();
    const double extent = view->property("contentHeight").toDouble();
    // Rows to pass are the entries rounded up to whole rows and capped at count, times the mean
    // row height extent / count. For example, 20000 entries at 5 per row is 4000 rows; with count
    // 10000 and contentHeight 2 000 000 that gives 800 000 px. std::max(1, count) keeps an empty
    // view from dividing by zero and gives a distance of 0.
    const double distance = extent * std::min((entries + perRow - 1) / perRow, count) / std::max(1, count);
    // originY less topMargin is contentY at the top of the content, so step i sets the position
    // i/steps of the way along the distance.
    const double originY = view->property("originY").toDouble() - view->property("topMargin").toDouble();
    QList<double> times;
    for (int i = 1; i <= steps; ++i) {
        QElapsedTimer clock;
        clock.start();
        const int seen = screen.frames;
        // Each step sets contentY absolutely instead of adding to it, so rounding does not build
        // up. With 600 steps over 800 000 px, each frame moves about 1333 px.
        view->setProperty("contentY", originY + distance * i / steps);
        // A step whose frame does not arrive within 2 s ends the fling, and times then holds fewer
        // than steps values.
        if (!spinUntil([&] { return screen.frames > seen; }, 2000))
            break;
        times << elapsedMs(clock);
    }
    return times;
}

// Reads VmRSS, given in kB, from /proc/self/status on Linux. Returns -1 when the file cannot be
// opened or has no VmRSS line.
qint64 residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // For example, "VmRSS:   123456 kB" becomes "123456 kB" after mid(6) and trimming, and its
    // first space-separated field gives 123456.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

// Every option is checked before anything is built. --db must be given, --size must be at least
// 10000, --runs must be positive, and --fling must be 0 or at least 100.
int runBrowse(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the catalog screens over a large store in a real 1280x720 window (needs a display, e.g. "
        "xvfb-run): tab switches to the first entries drawn, frames while flinging through the live "
        "channels in each view mode, resident memory after all three tabs, and the longest time the UI "
        "thread did not serve its event loop."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"),
                      QStringLiteral("Store to browse; made with the queries bench's catalog when missing."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Entries of a store made here."),
                      QStringLiteral("N"), QStringLiteral("300000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Rounds of switching through the three tabs."),
                      QStringLiteral("N"), QStringLiteral("7")});
    parser.addOption({QStringLiteral("fling"),
                      QStringLiteral("Entries to fling through in each view mode (0: none)."),
                      QStringLiteral("N"), QStringLiteral("20000")});
    // A value from parseArguments is returned at once as the exit code; no value means the run
    // goes on.
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty())
        return usageError(parser, QStringLiteral("--db is required"));
    bool ok = false;
    Shape shape;
    shape.entries = parser.value(QStringLiteral("size")).toInt(&ok);
    if (!ok || shape.entries < 10000)
        return usageError(parser, QStringLiteral("--size takes a number of at least 10000"));
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));
    const int flingEntries = parser.value(QStringLiteral("fling")).toInt(&ok);
    if (!ok || (flingEntries != 0 && flingEntries < 100))
        return usageError(parser,
                          QStringLiteral("--fling takes 0 (no flinging) or a number of at least 100"));

    // Only a missing file is built. An existing store is browsed as it is, so --size matters only
    // for a new one.
    if (!QFile::exists(path)) {
        Store made(path);
        // The whole catalog is written in one transaction and awaited before the window opens, so
        // the screens see a finished store.
        sync::await(made.transaction([shape](SqlConnection& c) { buildShapedCatalog(c, shape); }));
    }
    // Declared before screen, so the image directory is removed only after the window and services
    // are gone.
    QTemporaryDir images;
    Screen screen;
    if (!screen.open(path, images.filePath(QStringLiteral("images")))) {
        std::fprintf(stderr, "koru42-bench browse: the window did not come up\n");
        return 1;
    }
    // Adds the bench and op keys to each JSON line before printing it.
    const auto line = [](const QString& op, QJsonObject fields) {
        fields.insert(QStringLiteral("bench"), QStringLiteral("browse"));
        fields.insert(QStringLiteral("op"), op);
        printJsonLine(fields);
    };

    // Tab switches, with the UI thread watched all the while.
    StallMeter stalls;
    // The meter runs across the warm-up switch and all the rounds, and stopMs reports the longest
    // UI-thread stall since start.
    stalls.start();
    QList<double> switches;
    QMap<QString, QList<double>> byTab;
    // The time of this switch is discarded, and a time-out here is not checked.
    screen.switchTo(QStringLiteral("favorites")); // so that the first switch is a real one
    for (int r = 0; r < runs; ++r) {
        for (const QString& tab :
             {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("live")}) {
            // Each round visits movies, series and live in that order, so 7 runs give 21 times in
            // all and 7 for each tab.
            const double ms = screen.switchTo(tab);
            // A time-out ends the bench with status 1 before any JSON line is printed.
            if (ms < 0) {
                std::fprintf(stderr, "koru42-bench browse: %s showed no entry\n", qPrintable(tab));
                return 1;
            }
            switches << ms;
            byTab[tab] << ms;
        }
    }
    const double switchStall = stalls.stopMs();
    QJsonObject tabs;
    // QMap iterates its keys sorted, so the per-tab medians come out as live, movies, series.
    for (auto it = byTab.cbegin(); it != byTab.cend(); ++it)
        tabs.insert(it.key(), roundedMs(median(it.value())));
    line(QStringLiteral("tab_switch"), {{QStringLiteral("runs"), runs},
                                        {QStringLiteral("median_ms"), roundedMs(median(switches))},
                                        {QStringLiteral("max_ms"), roundedMs(percentile(switches, 1.0))},
                                        {QStringLiteral("per_tab_median_ms"), tabs},
                                        {QStringLiteral("longest_ui_stall_ms"), roundedMs(switchStall)}});
    line(QStringLiteral("memory"), {{QStringLiteral("after"), QStringLiteral("all three tabs")},
                                    {QStringLiteral("rss_kb"), residentKb()}});

    // Flinging through the live channels of the all-channels page in each view mode.
    const struct {
        ViewMode mode;
        const char* name;
    } modes[] = {
        {ViewMode::LargeTiles, "largeTiles"}, {ViewMode::SmallTiles, "smallTiles"}, {ViewMode::List, "list"}};
    // With --fling 0 the loop leaves before the first mode, and only the memory line below
    // follows.
    for (const auto& m : modes) {
        if (flingEntries == 0)
            break;
        // Changing the view mode in the settings makes the page rebuild its view. The wait below
        // polls for up to 10 s for the new view and its first entry.
        screen.services->settings()->setViewMode(m.mode);
        QQuickItem* view = nullptr;
        spinUntil(
            [&] {
                view = screen.entries();
                return view && screen.firstEntryShown();
            },
            10000);
        // Only a missing view fails here. A view found without a shown first entry after the
        // time-out is still flung.
        if (!view) {
            std::fprintf(stderr, "koru42-bench browse: no list in %s\n", m.name);
            return 1;
        }
        // The list of the mode before is taken down after the switch; that is not part of a fling.
        spinUntil([] { return false; }, 500);
        stalls.start();
        // There are 600 steps per mode whatever --fling says, so more entries make each step
        // longer.
        const QList<double> frames = fling(screen, view, flingEntries, 600);
        const double stall = stalls.stopMs();
        // A step over 50 ms counts as a long frame.
        const auto over = std::count_if(frames.cbegin(), frames.cend(), [](double ms) { return ms > 50; });
        line(QStringLiteral("fling"), {{QStringLiteral("view_mode"), QString::fromLatin1(m.name)},
                                       {QStringLiteral("entries"), flingEntries},
                                       {QStringLiteral("frames"), int(frames.size())},
                                       {QStringLiteral("p50_ms"), roundedMs(percentile(frames, 0.5))},
                                       {QStringLiteral("p95_ms"), roundedMs(percentile(frames, 0.95))},
                                       {QStringLiteral("max_ms"), roundedMs(percentile(frames, 1.0))},
                                       {QStringLiteral("frames_over_50_ms"), int(over)},
                                       {QStringLiteral("longest_ui_stall_ms"), roundedMs(stall)}});
    }
    // peak_rss_kb covers the whole process life, including the store build when one was made.
    line(QStringLiteral("memory"), {{QStringLiteral("after"), QStringLiteral("flinging")},
                                    {QStringLiteral("rss_kb"), residentKb()},
                                    {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    return 0;
}
