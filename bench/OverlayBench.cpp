/*
 * Measures what the player's overlay costs on screen while video plays in the real application
 * window: the frame intervals of showing and hiding the controls and of opening and closing its
 * sheets, and the longest wait of the UI thread meanwhile. runOverlay generates a live stream and
 * a two-track film, serves them from a local MediaServer, opens a PlayerWindow, adds a bench
 * catalog and starts a channel. It then measures the controls in the embedded and full-screen
 * forms, the channel and favourites sheets, the tracks sheet during the film and the episodes
 * sheet during a series. OverlayRun keeps one Action per name and form across repeats and turns
 * the window's swap times into intervals. Each action ends as one JSON line, and the exit code is
 * 1 when any action or playback failed.
 */
#include "BenchSupport.h"
#include "MediaServer.h"
#include "PlayerWindow.h"
#include "StallMeter.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "AppServices.h"
#include "MpvPlayer.h"
#include "Playback.h"
#include "SeriesInfo.h"
#include "Store.h"
#include "UserListStore.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

using namespace koru42;
using namespace koru42::bench;
using namespace std::chrono_literals;

namespace {

// What one user action costs on screen: the intervals between the frames it drew, from the action
// to the first frame showing its end state, and the longest wait of the UI thread meanwhile.
struct Action {
    QString name;
    QString form;
    // Milliseconds from the action's start to its first frame, then between frames, for all runs
    // together.
    QList<double> intervals = {};
    // The worst stall of any run, not a sum.
    double longestStallMs = 0;
    // Stays -1 until a finished run records a stall above 0.
    double stallRunQueueMs = -1;
    // Runs that did not start or did not settle in time; they add no intervals.
    int failures = 0;
};

// Times Actions on one PlayerWindow, whose swap log and clock give every time used here.
class OverlayRun {
public:
    OverlayRun(PlayerWindow& window) : w_(window) {}

    // Looks up by name and form and appends a new Action on first use, so repeats add to one
    // entry; the reference holds only until a later call appends.
    Action& action(const QString& name, const QString& form) {
        for (Action& a : actions_) {
            if (a.name == name && a.form == form)
                return a;
        }
        actions_.append(Action{name, form});
        return actions_.last();
    }
    const QList<Action>& actions() const { return actions_; }

    // Runs `trigger` (which returns when the action started, on the window's frame clock) and
    // records the frames until `settled` holds and one more frame has been swapped.
    void measure(Action& action, const std::function<double()>& trigger,
                 const std::function<bool()>& settled) {
        // Started before the trigger, so the work the trigger sets off counts as well.
        stalls_.start();
        const double start = trigger();
        // A negative start means the trigger could not start the action; settled must then hold
        // within 6000 ms or the run counts as a failure.
        if (start < 0 || !spinUntil(settled, 6000)) {
            stalls_.stopMs();
            ++action.failures;
            std::fprintf(stderr, "koru42-bench overlay: %s (%s) did not finish\n", qPrintable(action.name),
                         qPrintable(action.form));
            return;
        }
        // The first moment the end state was seen; the frame that shows it is swapped at or after
        // this time.
        const double end = w_.now();
        // Waits up to a second for that frame; if none comes, every frame since the start is
        // counted below.
        spinUntil([&] { return !w_.frameTimesSince(end).isEmpty(); }, 1000);
        const double stall = stalls_.stopMs();
        // Only the run with the longest stall sets both stall fields, so the run-queue figure
        // belongs to that same stall.
        if (stall > action.longestStallMs) {
            action.longestStallMs = stall;
            action.stallRunQueueMs = stalls_.worstRunQueueMs();
        }
        // With start 100, swaps at 110, 150 and 170 and end 140, the intervals are 10 and 40; the
        // loop stops at the first frame at or after the end.
        double previous = start;
        for (double at : w_.frameTimesSince(start)) {
            action.intervals << at - previous;
            previous = at;
            if (at >= end)
                break;
        }
    }

    // A tap on the picture, away from the controls' buttons; its time.
    double tap() {
        // The point lies at a quarter of the width and 55 % of the height of the slot and is
        // mapped to window coordinates for the click.
        QQuickItem* slot = w_.slot();
        const QPointF at = slot->mapToScene(QPointF(slot->width() * 0.25, slot->height() * 0.55));
        // Taken before the click, so the handling of the click falls inside the measured time.
        const double start = w_.now();
        QTest::mouseClick(w_.window(), Qt::LeftButton, {}, at.toPoint());
        return start;
    }
    double key(Qt::Key key) {
        // Taken before the key press, as in tap().
        const double start = w_.now();
        QTest::keyClick(w_.window(), key);
        return start;
    }
    static void pause(int ms) {
        // The condition never holds, so this always waits the full ms through spinUntil.
        spinUntil([] { return false; }, ms);
    }

private:
    PlayerWindow& w_;
    StallMeter stalls_;
    QList<Action> actions_;
};

} // namespace

// Options are checked first; the run then needs a real display and fails with 1 when the media,
// the window or the first picture does not come up.
int runOverlay(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Frame intervals of the player's controls shown and hidden (a tap, the auto-hide) and of its "
        "sheets opened and closed (channels, favourites, tracks, episodes) while video plays, in the real "
        "application window (needs a display whose screen has the size asked for, e.g. xvfb-run -s "
        "\"-screen 0 1920x1080x24\"). Video plays at that size; full screen fills the screen."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Times each action is repeated."),
                      QStringLiteral("N"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window and video size."), QStringLiteral("WxH"),
                      QStringLiteral("1280x720")});
    parser.addOption({QStringLiteral("fps"), QStringLiteral("Frame rate of the generated video."),
                      QStringLiteral("N"), QStringLiteral("25")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    bool ok = false;
    // A missing or bad value gives a number below 1 and is rejected.
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    // "1280x720" gives 1280 and 720; a missing part reads as 0 and fails the minimum size.
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    if (size.size() != 2 || width < 320 || height < 240 || width % 2 || height % 2)
        return usageError(parser, QStringLiteral("--size takes even WxH of at least 320x240, e.g. 1280x720"));
    const int fps = parser.value(QStringLiteral("fps")).toInt(&ok);
    if (!ok || fps < 1 || fps > 60)
        return usageError(parser, QStringLiteral("--fps takes 1 to 60"));
    // The offscreen platform cannot show video, so the run stops before any media is made.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return usageError(
            parser, QStringLiteral("overlay renders video and needs a display (run it under xvfb-run)"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // A different screen size only warns: full screen then takes the screen's size, not the size
    // asked for.
    if (screen != QSize(width, height))
        std::fprintf(stderr,
                     "koru42-bench overlay: the screen is %dx%d, so full screen is not %dx%d (start the "
                     "display with that size)\n",
                     screen.width(), screen.height(), width, height);

    // The channel plays through the controls in both forms and the live sheets; the series' episodes
    // are the same stream, from its start.
    const QByteArray live = test::makeLiveStream(width, height, 30 + runs * 18, fps);
    const QByteArray film = test::makeTwoTrackFilm(width, height, 20 + runs * 4, fps);
    if (live.isEmpty() || film.isEmpty()) {
        std::fprintf(stderr, "koru42-bench overlay: ffmpeg could not make the test media\n");
        return 1;
    }
    test::MediaServer server;
    server.serve(QStringLiteral("/live/a.ts"), live);
    server.serve(QStringLiteral("/film.mkv"), film);

    QTemporaryDir dir;
    PlayerWindow w;
    // Passes the engine option that selects mpv's null audio output, so no audio device is needed.
    if (!w.open(dir.path(), {{"ao", "null"}}, QSize(width, height)))
        return 1;
    AppServices& services = *w.services();
    Playback* playback = services.playback();
    // A real list to scroll in the channel sheet, and a few favourites.
    constexpr int kChannels = 200;
    // All 200 channels use the same stream address, so the list is long but any channel plays the
    // same video.
    const PlayerCatalog catalog =
        addPlayerCatalog(services, QStringList(kChannels, server.url(QStringLiteral("/live/a.ts"))),
                         server.url(QStringLiteral("/film.mkv")));
    for (int i : {2, 5, 9, 14})
        sync::await(services.store()->userLists().toggleFavorite(catalogItem(services, catalog.channels[i])));

    // 881 is the live category that addPlayerCatalog creates, and 200 is its number of channels.
    sync::await(playback->playLive(catalogItem(services, catalog.channels[0]),
                                   LiveContext{881, SortMode::Provider, 0, kChannels, false}));
    // More than 5 video frames must be drawn within 15 s before anything is measured.
    if (!w.waitForPicture(5, 15000)) {
        std::fprintf(stderr, "koru42-bench overlay: the channel showed no picture\n");
        return 1;
    }
    QQuickItem* slot = w.slot();
    auto* controls = slot->findChild<QQuickItem*>(QStringLiteral("playerControls"));
    auto* sheets = slot->findChild<QQuickItem*>(QStringLiteral("playerSheets"));
    if (!controls || !sheets) {
        std::fprintf(stderr, "koru42-bench overlay: the player has no controls or sheets\n");
        return 1;
    }
    // The auto-hide starts when the controls' state changes, not at an input.
    double hiddenAt = -1;
    // The time the controls turn disabled is the auto-hide's start, which no input of the bench
    // marks.
    QObject::connect(controls, &QQuickItem::enabledChanged, controls, [&] {
        if (!controls->isEnabled())
            hiddenAt = w.now();
    });
    // Shown means enabled and at full opacity, so a fade-in counts until it ends.
    const auto shown = [&] { return controls->isEnabled() && controls->opacity() >= 1.0; };
    const auto gone = [&] { return !controls->isVisible(); };
    OverlayRun run(w);

    // Each run shows by tap, hides by tap, shows again and then waits for the auto-hide; the 500
    // ms pauses come between the measured steps.
    const auto measureControls = [&](const QString& form) {
        for (int r = 0; r < runs; ++r) {
            run.measure(
                run.action(QStringLiteral("controls_show"), form), [&] { return run.tap(); }, shown);
            OverlayRun::pause(500);
            run.measure(
                run.action(QStringLiteral("controls_hide_tap"), form), [&] { return run.tap(); }, gone);
            OverlayRun::pause(500);
            run.measure(
                run.action(QStringLiteral("controls_show"), form), [&] { return run.tap(); }, shown);
            // Cleared so the trigger below waits for a new auto-hide and not an older one.
            hiddenAt = -1;
            run.measure(
                run.action(QStringLiteral("controls_hide_auto"), form),
                [&] { return spinUntil([&] { return hiddenAt >= 0; }, 8000) ? hiddenAt : -1.0; }, gone);
            OverlayRun::pause(500);
        }
    };
    // The sheet shown now, or null when none is open.
    const auto sheet = [&] { return sheets->property("current").value<QObject*>(); };
    // Opens a sheet by calling operation on the sheets item and closes it with Escape; both are
    // recorded in the full-screen form, since it is only called after the switch.
    const auto measureSheet = [&](const QString& name, const char* operation) {
        for (int r = 0; r < runs; ++r) {
            run.measure(
                run.action(name + QStringLiteral("_open"), QStringLiteral("fullscreen")),
                [&] {
                    const double start = w.now();
                    QVariant promise;
                    QMetaObject::invokeMethod(sheets, operation, Q_RETURN_ARG(QVariant, promise));
                    // The returned value is not used; when no sheet is current right after the
                    // call, the open counts as a failure.
                    return sheet() ? start : -1.0;
                },
                [&] { return sheet() && sheet()->property("opened").toBool(); });
            OverlayRun::pause(400);
            run.measure(
                run.action(name + QStringLiteral("_close"), QStringLiteral("fullscreen")),
                [&] { return run.key(Qt::Key_Escape); }, [&] { return sheet() == nullptr; });
            OverlayRun::pause(400);
        }
    };

    int failures = 0;
    measureControls(QStringLiteral("embedded"));
    // The switch is done only when the slot reports full screen and has the screen's size, within
    // 5 s.
    w.call("openFullscreenPlayer", slot);
    if (!spinUntil([&] { return slot->property("fullscreen").toBool() && slot->size() == QSizeF(screen); },
                   5000)) {
        std::fprintf(stderr, "koru42-bench overlay: the player did not fill the screen\n");
        return 1;
    }
    OverlayRun::pause(800);
    measureControls(QStringLiteral("fullscreen"));
    measureSheet(QStringLiteral("channels"), "showPlayerListSheet");
    measureSheet(QStringLiteral("favorites"), "showFavoritesSheet");

    // The film with two audio tracks, once the engine has listed and chosen them.
    sync::await(playback->playMovie(catalogItem(services, catalog.film), 0ms));
    MpvPlayer* engine = playback->player();
    // Waits until the film plays past 0.2 and the engine has picked an audio track other than
    // "auto"; otherwise the tracks sheet is not measured and one failure is counted.
    if (spinUntil(
            [&] {
                const QString audio = engine->selectedAudio();
                return engine->position() > 0.2 && !audio.isEmpty() && audio != QLatin1String("auto");
            },
            15000))
        measureSheet(QStringLiteral("tracks"), "showTracksSheet");
    else {
        std::fprintf(stderr, "koru42-bench overlay: the film did not play\n");
        ++failures;
    }

    // Two seasons of three episodes.
    SeriesInfo info;
    for (int season : {1, 2}) {
        for (int e = 1; e <= 3; ++e)
            info.episodes.append(Episode{season, e, QStringLiteral("Folge %1.%2").arg(season).arg(e),
                                         server.url(QStringLiteral("/live/a.ts")), std::nullopt,
                                         QStringLiteral("0:30")});
    }
    sync::await(playback->playEpisodes(catalogItem(services, catalog.series), info, 0, 0ms));
    // Waits until the first episode plays past 0.2 before the episodes sheet is measured;
    // otherwise one failure is counted.
    if (spinUntil([&] { return playback->episodeIndex() == 0 && engine->position() > 0.2; }, 15000))
        measureSheet(QStringLiteral("episodes"), "showPlayerListSheet");
    else {
        std::fprintf(stderr, "koru42-bench overlay: the episode did not play\n");
        ++failures;
    }
    w.call("closeFullscreenPlayer");
    sync::await(playback->stop());

    for (const Action& a : run.actions()) {
        const auto over =
            std::count_if(a.intervals.cbegin(), a.intervals.cend(), [](double ms) { return ms > 33; });
        printJsonLine(
            {{QStringLiteral("bench"), QStringLiteral("overlay")},
             {QStringLiteral("op"), a.name},
             {QStringLiteral("form"), a.form},
             {QStringLiteral("size"), parser.value(QStringLiteral("size"))},
             {QStringLiteral("screen"), QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height())},
             {QStringLiteral("fps"), fps},
             {QStringLiteral("runs"), runs},
             {QStringLiteral("failures"), a.failures},
             {QStringLiteral("frames"), int(a.intervals.size())},
             {QStringLiteral("p50_ms"), roundedMs(percentile(a.intervals, 0.5))},
             {QStringLiteral("p95_ms"), roundedMs(percentile(a.intervals, 0.95))},
             {QStringLiteral("max_ms"), roundedMs(percentile(a.intervals, 1.0))},
             {QStringLiteral("frames_over_33_ms"), int(over)},
             {QStringLiteral("longest_ui_stall_ms"), roundedMs(a.longestStallMs)},
             {QStringLiteral("stall_run_queue_ms"), roundedMs(a.stallRunQueueMs)},
             {QStringLiteral("load_1m"), loadAverage()}});
        // Action failures are added to the playback failures counted above.
        failures += a.failures;
    }
    return failures == 0 ? 0 : 1;
}
