/*
 * Measures live channel switches in the real application window. Two catalog channels are served
 * by a local MediaServer from the same generated MPEG-TS bytes under two paths, and
 * Playback::playLive plays them alternately. For each switch, the clock starts before playLive,
 * and four times are kept: the old channel's still image (bridge frame), the return of the awaited
 * playLive call, mpv's playback restart, and the first frame rendered after that restart. The
 * first pass is left out of the samples, and a 5 ms precise timer started with the first counted
 * switch records the longest gap the UI thread left between ticks. One JSON line reports medians,
 * extremes, failures and whether the information panel showed each channel.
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
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace koru42;
using namespace koru42::bench;

int runZap(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times live channel switches: from playLive to the first rendered frame of the next channel, "
        "over local HTTP MPEG-TS streams, in the application window with the information panel below the "
        "player (needs a display, e.g. xvfb-run)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Channel switches; the median is printed."),
                      QStringLiteral("N"), QStringLiteral("20")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Picture size of the generated channels."),
                      QStringLiteral("WxH"), QStringLiteral("1280x720")});
    parser.addOption({QStringLiteral("mpv"),
                      QStringLiteral("An extra mpv option (repeatable), to try settings."),
                      QStringLiteral("NAME=VALUE")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return usageError(parser,
                          QStringLiteral("zap renders video and needs a display (run it under xvfb-run)"));

    // Same size rules as the views bench: two parts, each even and at least 16.
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    const int width = size.value(0).toInt(), height = size.value(1).toInt();
    if (size.size() != 2 || width < 16 || height < 16 || width % 2 || height % 2)
        return usageError(parser, QStringLiteral("--size takes even WxH, e.g. 1280x720"));

    // The same bytes back both channel paths, so the two channels differ only in their address.
    const QByteArray stream = test::makeLiveStream(width, height, 60);
    if (stream.isEmpty()) {
        std::fprintf(stderr, "koru42-bench zap: ffmpeg could not make the test stream\n");
        return 1;
    }
    test::MediaServer server;
    server.serve(QStringLiteral("/live/a.ts"), stream);
    server.serve(QStringLiteral("/live/b.ts"), stream);

    // Audio always goes to mpv's null output, and each --mpv value is appended after it.
    QList<std::pair<QByteArray, QByteArray>> options{{"ao", "null"}};
    for (const QString& option : parser.values(QStringLiteral("mpv"))) {
        // eq is -1 without '=' and 0 for an empty name, and both are refused. "cache=no" splits
        // into "cache" and "no", and a value may itself contain '=' because mid() keeps the rest.
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return usageError(parser, QStringLiteral("--mpv takes NAME=VALUE"));
        options.append({option.left(eq).toUtf8(), option.mid(eq + 1).toUtf8()});
    }
    // The program's own window: the embedded player with the information panel below it, which
    // changes with every channel.
    QTemporaryDir dir;
    PlayerWindow w;
    if (!w.open(dir.path(), options, QSize(1280, 720)))
        return 1;
    const PlayerCatalog catalog = addPlayerCatalog(
        *w.services(), {server.url(QStringLiteral("/live/a.ts")), server.url(QStringLiteral("/live/b.ts"))},
        QString());
    // panelShown below looks up each item's id, so the items come from the catalog just added.
    const MediaItem channels[] = {catalogItem(*w.services(), catalog.channels[0]),
                                  catalogItem(*w.services(), catalog.channels[1])};
    Playback& playback = *w.services()->playback();
    // The first channel is started and its picture awaited before the loop, outside every timing.
    sync::await(playback.playLive(channels[0], LiveContext{881, SortMode::Provider, 0, 2, false}));
    if (!w.waitForPicture(0, 15000)) {
        std::fprintf(stderr, "koru42-bench zap: the channel showed no picture\n");
        return 1;
    }
    VideoSurface* surface = w.surface();
    // True when a visible item named infoPanel-epg-<id> exists under the window's content item.
    const auto panelShown = [&](qint64 id) {
        return findVisible(w.window()->contentItem(), QStringLiteral("infoPanel-epg-%1").arg(id)) != nullptr;
    };
    bool panelEveryTime = true;

    MpvPlayer* player = playback.player();
    bool restarted = false;
    QElapsedTimer clock;
    std::optional<double> firstFrameMs, stillMs, acceptedMs, restartMs;
    // Only the first bridge frame of a switch counts; stillMs is reset before each playLive.
    QObject::connect(&playback, &Playback::bridgeFrameChanged, surface, [&] {
        if (playback.hasBridgeFrame() && !stillMs)
            stillMs = elapsedMs(clock);
    });
    QObject::connect(player, &MpvPlayer::playbackRestarted, surface, [&] {
        // restarted gates frameRendered below: frames drawn before mpv restarts playback still
        // belong to the old channel.
        restarted = true;
        if (!restartMs)
            restartMs = elapsedMs(clock);
    });
    QObject::connect(surface, &VideoSurface::frameRendered, surface, [&] {
        if (restarted && !firstFrameMs)
            firstFrameMs = elapsedMs(clock);
    });

    // Where the time goes: the still image of the old channel, mpv accepting the new one, its first
    // decoded frame ready, and that frame drawn.
    QList<double> zaps, stills, accepts, restarts;
    // The longest the UI thread went without running a 5 ms timer: everything mpv does must stay off it.
    double longestStallMs = 0;
    // Measures between ticks. For example, with a 5 ms interval, a 40 ms gap means the thread was
    // held for about 35 ms.
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestStallMs = std::max(longestStallMs, elapsedMs(sinceTick));
        sinceTick.start();
    });
    int failures = 0;
    // runs + 1 passes, with pass 0 left out of the samples, so --runs 20 yields up to 20 timed
    // switches.
    for (int i = 0; i <= runs; ++i) {
        // The stall timer starts with the first counted switch, so pass 0 cannot raise
        // longestStallMs.
        if (i == 1) {
            sinceTick.start();
            ticker.start(5);
        }
        // (i + 1) % 2 alternates the channels: pass 0 plays channels[1], pass 1 plays channels[0],
        // and so on, so each pass switches away from the one playing.
        const MediaItem& channel = channels[(i + 1) % 2];
        // Cleared before the clock starts, so no signal from the previous channel can satisfy this
        // switch.
        restarted = false;
        firstFrameMs.reset();
        stillMs.reset();
        restartMs.reset();
        clock.start();
        sync::await(playback.playLive(channel, LiveContext{881, SortMode::Provider, (i + 1) % 2, 2, false}));
        // Time until the awaited playLive call returned.
        acceptedMs = elapsedMs(clock);
        // Waits up to ten seconds for a frame rendered after the restart.
        const bool shown = spinUntil([&] { return firstFrameMs.has_value(); }, 10000);
        // The first start opens the engine and the window; only switches between channels count.
        if (i > 0) {
            if (shown) {
                zaps << *firstFrameMs;
                // A missing still image or restart is recorded as 0 ms, and the switch is still
                // kept.
                stills << stillMs.value_or(0);
                accepts << *acceptedMs;
                restarts << restartMs.value_or(0);
            } else
                ++failures;
        }
        // Let the channel play a moment, as a viewer would before switching on.
        spinUntil([] { return false; }, 700);
        // Checked after the pause in every pass, pass 0 included; a single miss makes info_panel
        // false.
        panelEveryTime = panelEveryTime && panelShown(channel.id);
    }
    // Stopped before playback stops, so shutdown cannot raise the stall figure.
    ticker.stop();
    sync::await(playback.stop());

    // Only zaps is sorted here, for min and max; the other lists go to median as gathered.
    std::sort(zaps.begin(), zaps.end());
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("zap")},
                   {QStringLiteral("runs"), runs},
                   {QStringLiteral("size"), parser.value(QStringLiteral("size"))},
                   {QStringLiteral("failures"), failures},
                   {QStringLiteral("info_panel"), panelEveryTime},
                   {QStringLiteral("load_1m"), loadAverage()},
                   {QStringLiteral("median_ms"), roundedMs(median(zaps))},
                   {QStringLiteral("still_image_ms"), roundedMs(median(stills))},
                   {QStringLiteral("accepted_ms"), roundedMs(median(accepts))},
                   {QStringLiteral("first_frame_ready_ms"), roundedMs(median(restarts))},
                   {QStringLiteral("ui_longest_stall_ms"), roundedMs(longestStallMs)},
                   {QStringLiteral("min_ms"), roundedMs(zaps.isEmpty() ? 0 : zaps.first())},
                   {QStringLiteral("max_ms"), roundedMs(zaps.isEmpty() ? 0 : zaps.last())}});
    // Exit 1 when any counted switch showed no new frame within ten seconds.
    return failures == 0 ? 0 : 1;
}
