/*
 * Checks that the video surface draws mpv's picture into a real Qt Quick window. The fixture
 * builds a 320 by 320 QQuickView whose QML root holds a VideoSurface bound to the fixture's
 * playback through a context property. The tests then play film, live and series items, grab the
 * window and judge single pixels and mean brightness: black bars, an upright picture, subtitle
 * text and colour. A second test watches the bridge frame that covers a channel switch. Before
 * each grab the tests wait on the surface's rendered-frame counter, and TearDown stops playback so
 * that no stream outlives a test.
 */
#include "VideoSurface.h"
#include "MpvPlayer.h"
#include "PlayerFixture.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickView>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

// The surface in a real window: mpv renders through OpenGL into the scene.
class VideoSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // The context property has to exist before the component is created below, because the QML
        // binds `playback: testPlayback` when it is instantiated.
        view.rootContext()->setContextProperty(QStringLiteral("testPlayback"), &f.playback());
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        auto* component = new QQmlComponent(view.engine(), &view);
        component->setData(R"(
import QtQuick
import Koru42.Player
Rectangle {
    color: "black"
    property alias surface: surface
    VideoSurface { id: surface; anchors.fill: parent; playback: testPlayback }
}
)",
                           QUrl());
        view.setContent(QUrl(), component, component->create(view.rootContext()));
        // A null root means the inline QML failed to compile or create, and the component's error
        // string then says why.
        ASSERT_NE(view.rootObject(), nullptr) << component->errorString().toStdString();
        // Square, so that 16:9 video leaves black bars above and below.
        view.resize(320, 320);
        view.show();
        // The surface is reached through the root's `surface` alias rather than by searching the
        // item tree.
        surface = view.rootObject()->property("surface").value<VideoSurface*>();
        ASSERT_NE(surface, nullptr);
    }

    // Stopping is awaited so that each test ends with playback finished before the fixture and the
    // window are destroyed.
    void TearDown() override { await(f.playback().stop()); }

    // Frames drawn after now.
    bool waitForFrames(int frames, int ms = 8000) {
        // Counts only frames drawn after the call. For example, if the counter stands at 12 and
        // `frames` is 2, the wait succeeds once it reaches 14, so frames from earlier playback
        // never count.
        const int start = surface->framesRendered();
        return waitUntil([&] { return surface->framesRendered() >= start + frames; }, ms);
    }

    QImage grab(const QString& label) {
        QImage image = view.grabWindow();
        // A file is written only when the variable is set. The label becomes the file name, for
        // example film.png.
        if (const QByteArray dir = qgetenv("KORU42_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + label + QStringLiteral(".png"));
        return image;
    }

    // Mean of the brightest channel over an area.
    static int brightness(const QImage& image, const QRect& area) {
        // The sum is kept in qint64 and the division is integer division. For a 190 by 45 area the
        // mean is the sum over 8550 pixels of each pixel's largest channel.
        qint64 sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                sum += std::max({qRed(p), qGreen(p), qBlue(p)});
            }
        return int(sum / (qint64(area.width()) * area.height()));
    }

    // Each channel must be below 16, so pixels that are dark but not exactly zero still count as
    // black.
    static bool isBlack(QRgb pixel) { return qRed(pixel) < 16 && qGreen(pixel) < 16 && qBlue(pixel) < 16; }

    // Only audio output is switched off ("ao" set to null). The video goes through the real render
    // path into the surface.
    PlayerFixture f{{{"ao", "null"}}}; // real video output: the surface draws it
    QQuickView view;
    VideoSurface* surface = nullptr;
};

TEST_F(VideoSurfaceTest, FilmLiveAndSeriesShowTheirPictureWithBlackBars) {
    await(f.playback().playMovie(f.item(QStringLiteral("movie|m1")), 0ms));
    // The surface draws the subtitle text itself, near the bottom edge.
    f.playback().player()->setSubtitleTrack(QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return !f.playback().player()->subtitleText().isEmpty(); }));
    // Two frames drawn after the subtitle text appeared make it likely that the grab contains both
    // the picture and the subtitle.
    ASSERT_TRUE(waitForFrames(2));
    QImage film = grab(QStringLiteral("film"));
    bool whiteText = false;
    // In the 320 by 320 window a 16:9 picture is 320 × 9 / 16 = 180 high, so it spans y 70 to 249.
    // Rows 250 to 295 therefore lie in the lower bar, where only subtitle text can be brighter
    // than grey 230.
    for (int y = 250; y < 296; ++y)
        for (int x = 0; x < 320; ++x)
            whiteText = whiteText || qGray(film.pixel(x, y)) > 230;
    EXPECT_TRUE(whiteText) << "subtitle text below the picture";
    // The film's dimmed time-code box sits in its top left corner: the picture is upright.
    EXPECT_LT(brightness(film, QRect(5, 75, 190, 45)) + 60, brightness(film, QRect(5, 200, 190, 45)));
    // Points 4 px from the top and 5 px from the bottom fall in the bars, and the centre at
    // 160,160 falls inside the picture.
    EXPECT_TRUE(isBlack(film.pixel(160, 4))) << "bar above the picture";
    EXPECT_TRUE(isBlack(film.pixel(160, 315))) << "bar below the picture";
    EXPECT_FALSE(isBlack(film.pixel(160, 160))) << "picture in the middle";

    // Switching to live reuses the same surface and window. Three new frames must be drawn before
    // the centre is checked.
    await(f.playback().playLive(f.item(QStringLiteral("live|c0")),
                                LiveContext{1, SortMode::Provider, 0, 10, false}));
    ASSERT_TRUE(waitForFrames(3));
    EXPECT_FALSE(isBlack(grab(QStringLiteral("live")).pixel(160, 160)));

    // For an episode the wait is on the playback position rather than frame counts alone. The
    // centre pixel must then be clearly red: red above 180, green and blue below 60.
    await(f.playback().playEpisodes(f.item(QStringLiteral("series|s1")), f.showEpisodes(), 0, 0ms));
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.3; }));
    ASSERT_TRUE(waitForFrames(1));
    const QRgb red = grab(QStringLiteral("episode")).pixel(160, 160);
    EXPECT_GT(qRed(red), 180);
    EXPECT_LT(qGreen(red), 60);
    EXPECT_LT(qBlue(red), 60);
}

TEST_F(VideoSurfaceTest, BridgeImageCoversTheZapUntilTheFirstFrame) {
    await(f.playback().playLive(f.item(QStringLiteral("live|c0")),
                                LiveContext{1, SortMode::Provider, 0, 10, false}));
    ASSERT_TRUE(waitForFrames(3));
    // Playing past 0.5 s before the zap makes sure there is a current picture that a bridge frame
    // can be taken from.
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.5; }));

    // `shown` records `hasBridgeFrame()` at each change signal, so the expected sequence is true
    // when the switch starts and false when the bridge frame is released.
    QList<bool> shown;
    // -1 stays as the value if no release happens. A value above 0.08 shows that the new channel
    // had already played a little when the bridge image went away.
    double positionAtRelease = -1;
    QObject::connect(&f.playback(), &Playback::bridgeFrameChanged, &view, [&] {
        shown.append(f.playback().hasBridgeFrame());
        if (!f.playback().hasBridgeFrame())
            positionAtRelease = f.position();
    });
    QImage still;
    // The still is decoded from the JPEG bytes only while a bridge frame is present, which lets
    // its size be checked as 160 by 90.
    QObject::connect(&f.playback(), &Playback::bridgeFrameChanged, &view, [&] {
        if (f.playback().bridgeFrame())
            still = QImage::fromData(*f.playback().bridgeFrame(), "JPEG");
    });
    // The clock starts before the switch, so the elapsed time covers the whole zap up to the
    // second change signal.
    QElapsedTimer clock;
    clock.start();
    await(f.playback().switchChannel(+1));
    ASSERT_TRUE(waitUntil([&] { return shown.size() >= 2; }, 9000));
    EXPECT_EQ(shown, (QList<bool>{true, false}));
    EXPECT_EQ(still.size(), QSize(160, 90));
    EXPECT_GT(positionAtRelease, 0.08);
    // Released by the first frames of the new channel, far before the 8 s limit.
    EXPECT_LT(clock.elapsed(), 4000);
}

} // namespace
