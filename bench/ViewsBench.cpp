/*
 * Times how long the player takes to show its picture at the new size after each move between
 * embedded, full screen and picture-in-picture, in the real application window. A local
 * MediaServer serves a generated MPEG-TS stream, and the window plays it live. Each round runs the
 * four Move entries in order, so every round starts and ends embedded. For each move, two
 * VideoSurface signals are watched until the drawn size equals the move's target in device pixels:
 * the first one seen at that size sets the shown time, and the first rendered frame at that size
 * sets the next-frame time. One JSON line per move reports medians, and the server's request count
 * shows whether any move opened the stream again.
 */
#include "BenchSupport.h"
#include "MediaServer.h"
#include "PlayerWindow.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "AppServices.h"
#include "MpvPlayer.h"
#include "Playback.h"
#include "VideoSurface.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace koru42;
using namespace koru42::bench;

namespace {

// One move of the player between its forms, and how long until it showed its picture there.
struct Move {
    QString name;
    std::function<void()> run;
    std::function<QSizeF()> target; // the surface's size in the new form
    QList<double> shown = {};       // first window frame with the surface at its new size
    QList<double> nextFrame = {};   // first new video frame drawn at the new size
};

} // namespace

int runViews(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times the player's moves between embedded, full screen and picture-in-picture in the real "
        "application window (needs a display, e.g. xvfb-run): from each move to the picture drawn at its "
        "new size, and to the next new video frame drawn there, while a local HTTP MPEG-TS channel "
        "plays. No move may open the stream again."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("Rounds of the four moves; medians are printed."), QStringLiteral("N"),
                      QStringLiteral("10")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Picture size of the generated channel."),
                      QStringLiteral("WxH"), QStringLiteral("1280x720")});
    parser.addOption({QStringLiteral("fps"),
                      QStringLiteral("Frame rate of the generated channel: a new frame waits up to one "
                                     "frame's time."),
                      QStringLiteral("N"), QStringLiteral("25")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    // Set by the --fps conversion below; --runs goes through positiveOption instead.
    bool ok = false;
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return usageError(parser,
                          QStringLiteral("views renders video and needs a display (run it under xvfb-run)"));
    // A missing part comes back from value() as an empty string, which converts to 0 and fails the
    // minimum of 16. For example, "1280" alone fails both the part count and the height, and odd
    // sizes such as 1279x720 are refused too.
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    if (size.size() != 2 || width < 16 || height < 16 || width % 2 || height % 2)
        return usageError(parser, QStringLiteral("--size takes even WxH, e.g. 1280x720"));

    const int fps = parser.value(QStringLiteral("fps")).toInt(&ok);
    if (!ok || fps < 1 || fps > 60)
        return usageError(parser, QStringLiteral("--fps takes 1 to 60"));

    // Long enough for every round: about 3 s each, as a live channel plays on.
    const QByteArray stream = test::makeLiveStream(width, height, 20 + runs * 4, fps);
    if (stream.isEmpty()) {
        std::fprintf(stderr, "koru42-bench views: ffmpeg could not make the test stream\n");
        return 1;
    }
    test::MediaServer server;
    const QString path = QStringLiteral("/live/a.ts");
    server.serve(path, stream);

    QTemporaryDir dir;
    int failures = 0;
    {
        PlayerWindow w;
        // The window is always 1280x720 whatever --size says, so move targets follow the window
        // and not the picture. Audio goes to mpv's null output.
        if (!w.open(dir.path(), {{"ao", "null"}}, QSize(1280, 720)))
            return 1;
        QQuickWindow* window = w.window();
        Playback* playback = w.services()->playback();
        MediaItem channel;
        channel.id = 1;
        channel.name = QStringLiteral("Kanal");
        channel.streamUrl = server.url(path);
        // The first start is awaited and its picture waited for before any move, so opening the
        // stream lies outside every timed move.
        sync::await(playback->playLive(channel, LiveContext{std::nullopt, SortMode::Provider, 0, 1, false}));
        if (!w.waitForPicture(5, 15000)) {
            std::fprintf(stderr, "koru42-bench views: the channel showed no picture\n");
            return 1;
        }
        QQuickItem* slot = w.slot();
        VideoSurface* surface = w.surface();
        // Read once while embedded; leaving full screen and leaving picture-in-picture are both
        // expected to bring the surface back to this size.
        const QSizeF embedded = slot->size();
        PipController* pip = w.services()->pip();
        const auto call = [&w](const char* function, QQuickItem* argument) { w.call(function, argument); };
        // Order matters: each move starts where the previous one ended (embedded, full screen,
        // embedded, picture-in-picture, embedded). Targets are functions read at each comparison,
        // so full screen follows the window's size at that moment.
        QList<Move> moves{
            {QStringLiteral("fullscreen_in"),
             [&] { call("openFullscreenPlayer", slot); },
             [&] { return QSizeF(window->size()); },
             {},
             {}},
            {QStringLiteral("fullscreen_out"),
             [&] { call("closeFullscreenPlayer", nullptr); },
             [&] { return embedded; },
             {},
             {}},
            {QStringLiteral("pip_in"),
             [&] { call("enterPictureInPicture", slot); },
             [] { return QSizeF(PipController::kSize); },
             {},
             {}},
            {QStringLiteral("pip_out"), [&] { pip->exit(); }, [&] { return embedded; }, {}, {}},
        };
        // Baseline of requests including the first open; any later request means a move opened the
        // stream again, which fails the run below.
        const int opened = server.requestCount(path);

        for (int r = 0; r < runs; ++r) {
            for (Move& move : moves) {
                // Fresh for each move, so a value set in one move never satisfies the next.
                std::optional<double> shown, next;
                QElapsedTimer clock;
                const auto atTarget = [&] {
                    // drawnSize is in device pixels, so the logical target is scaled: a 320x180
                    // target at ratio 2 must be drawn at 640x360.
                    return surface->drawnSize() == (move.target() * window->devicePixelRatio()).toSize();
                };
                // The picture drawn at its new size (the frame on screen then, redrawn), and the next
                // new video frame drawn at that size.
                const auto onDrawn = QObject::connect(surface, &VideoSurface::drawnSizeChanged, surface, [&] {
                    if (!shown && atTarget())
                        shown = elapsedMs(clock);
                });
                // Either signal may be the first to see the target size, so both can set shown.
                // Only a rendered frame sets next, so next is never earlier than shown, and both
                // may come from the same frame.
                const auto onFrame = QObject::connect(surface, &VideoSurface::frameRendered, surface, [&] {
                    if (!shown && atTarget())
                        shown = elapsedMs(clock);
                    if (!next && atTarget())
                        next = elapsedMs(clock);
                });
                // Started just before run(), so the synchronous part of the move counts in both
                // times.
                clock.start();
                move.run();
                // A move that has not reached both points within three seconds counts as a failure
                // below.
                const bool done = spinUntil([&] { return shown && next; }, 3000);
                // Disconnected before the locals captured by reference go out of scope, so later
                // redraws cannot write into them.
                QObject::disconnect(onDrawn);
                QObject::disconnect(onFrame);
                if (done) {
                    move.shown << *shown;
                    move.nextFrame << *next;
                } else {
                    ++failures;
                    std::fprintf(stderr, "koru42-bench views: %s drew nothing at %gx%g\n",
                                 qPrintable(move.name), move.target().width(), move.target().height());
                }
                // Watching a moment before the next move, as a viewer would.
                spinUntil([] { return false; }, 600);
            }
        }
        // Requests made during all moves of all rounds together.
        const int reopened = server.requestCount(path) - opened;
        for (Move& move : moves) {
            // Sorted so that last() is the largest next-frame time; if every round of a move
            // failed, the list is empty and 0 is reported.
            std::sort(move.nextFrame.begin(), move.nextFrame.end());
            printJsonLine({{QStringLiteral("bench"), QStringLiteral("views")},
                           {QStringLiteral("op"), move.name},
                           {QStringLiteral("runs"), runs},
                           {QStringLiteral("size"), parser.value(QStringLiteral("size"))},
                           {QStringLiteral("fps"), fps},
                           {QStringLiteral("shown_median_ms"), roundedMs(median(move.shown))},
                           {QStringLiteral("next_frame_median_ms"), roundedMs(median(move.nextFrame))},
                           {QStringLiteral("next_frame_max_ms"),
                            roundedMs(move.nextFrame.isEmpty() ? 0 : move.nextFrame.last())},
                           {QStringLiteral("stream_requests"), reopened}});
        }
        // Reopening fails the run even when every move drew in time.
        if (reopened != 0) {
            std::fprintf(stderr, "koru42-bench views: the stream was opened %d more times\n", reopened);
            ++failures;
        }
        // Playback is stopped before the window goes away at the end of this block.
        sync::await(playback->stop());
    }
    // Exit 1 when any move timed out or the stream was opened again.
    return failures == 0 ? 0 : 1;
}
