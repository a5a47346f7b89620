// The player view in the real window with real libmpv and local media over HTTP: the controls over
// the picture, keys in full screen, and the round trip into full screen and back, in which the
// stream is not opened again.
#include "PlayerUi.h"

#include "ItemSource.h"
#include "LiveList.h"

#include <QQuickWindow>

#include <algorithm>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

TEST(PlayerView, ControlsPlayPauseAndSeekOverAFilm) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    await(t.playback()->playMovie(t.item(970803), 0ms));
    ASSERT_TRUE(waitUntil([&] { return t.playingFrom(0.5); }, 15000));
    EXPECT_FALSE(t.controlsShown());

    // A tap shows the controls with the film's title and its seek bar; no LIVE badge.
    t.ui.click(t.slot());
    ASSERT_TRUE(waitUntil([&] { return t.controlsShown(); }));
    EXPECT_EQ(Ui::find(t.controls(), QStringLiteral("liveBadge")), nullptr);
    EXPECT_NE(Ui::find(t.controls(), QStringLiteral("seekSlider")), nullptr);
    QQuickItem* play = Ui::find(t.controls(), QStringLiteral("playPause"));
    EXPECT_EQ(play->property("label").toString(), QStringLiteral("Pause"));
    t.ui.click(play);
    ASSERT_TRUE(waitUntil([&] { return t.playback()->player()->paused(); }));
    EXPECT_EQ(play->property("label").toString(), QStringLiteral("Abspielen"));
    t.ui.click(play);
    ASSERT_TRUE(waitUntil([&] { return !t.playback()->player()->paused(); }));
    // The controls go again after their time (3 s after pointer use).
    EXPECT_TRUE(waitUntil([&] { return !t.controlsShown(); }, 6000));
}

TEST(PlayerView, FullScreenTakesTheSameSurfaceAndKeysSeekAndComeBack) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    await(t.playback()->playMovie(t.item(970803), 0ms));
    ASSERT_TRUE(waitUntil([&] { return t.playingFrom(0.5); }, 15000));
    QQuickItem* slot = t.slot();
    QQuickItem* home = slot->parentItem();
    const int opened = t.server.requestCount(QStringLiteral("/movie/film.mkv"));

    // Full screen fades in, and when it ends its black fades out over the normal view.
    auto* layer = t.ui.window->findChild<QQuickItem*>(QStringLiteral("fullscreenLayer"));
    ASSERT_NE(layer, nullptr);
    QList<double> fades;
    const QMetaObject::Connection fading =
        QObject::connect(layer, &QQuickItem::opacityChanged, [&] { fades << layer->opacity(); });
    auto fadedMidway = [&] {
        return std::any_of(fades.begin(), fades.end(), [](double o) { return o > 0.01 && o < 0.99; });
    };

    // OK on the focused player opens full screen; asking again while open changes nothing.
    slot->forceActiveFocus();
    t.ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return layer->opacity() == 1; }));
    EXPECT_TRUE(fadedMidway());
    fades.clear();
    EXPECT_EQ(slot->parentItem()->objectName(), QStringLiteral("fullscreenLayer"));
    EXPECT_EQ(slot->width(), t.ui.window->width());
    QMetaObject::invokeMethod(t.ui.window, "openFullscreenPlayer",
                              Q_ARG(QVariant, QVariant::fromValue(slot)));
    EXPECT_EQ(slot->parentItem()->objectName(), QStringLiteral("fullscreenLayer"));

    // Right seeks ten seconds on and says so.
    const double before = t.playback()->player()->position();
    t.ui.key(Qt::Key_Right);
    EXPECT_EQ(t.flash(), QStringLiteral("+10 s"));
    EXPECT_TRUE(waitUntil([&] { return t.playback()->player()->position() >= before + 9; }));
    // OK shows the controls with the focus on play/pause.
    t.ui.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return t.controlsShown(); }));
    EXPECT_TRUE(waitUntil([&] { return t.ui.focusedName() == QStringLiteral("playPause"); }));

    // Back leaves full screen: the slot is home again, and the stream was never opened anew.
    t.ui.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !slot->property("fullscreen").toBool(); }));
    EXPECT_EQ(slot->parentItem(), home);
    EXPECT_NE(t.ui.window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(t.server.requestCount(QStringLiteral("/movie/film.mkv")), opened);
    EXPECT_FALSE(t.playback()->player()->paused());
    EXPECT_TRUE(waitUntil([&] { return !layer->isVisible(); }));
    EXPECT_TRUE(fadedMidway());
    QObject::disconnect(fading);
}

TEST(PlayerView, LiveKeysZapWithTheTitleAndTypedNumbersFindTheChannel) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const MediaItem first = t.item(970801);
    LiveContext context = await(providerContextOf(*t.ui.services->store(), first));
    await(t.playback()->playLive(first, context));
    QQuickItem* slot = t.slot();
    slot->forceActiveFocus();
    t.ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));

    t.ui.key(Qt::Key_Up);
    ASSERT_TRUE(waitUntil([&] { return t.playback()->title() == QStringLiteral("Zweiter"); }));
    EXPECT_TRUE(waitUntil([&] { return t.flash() == QStringLiteral("Zweiter"); }))
        << "a key zap shows the title";
    // Channel number 1 is the first of the list; 7 is none.
    t.ui.key(Qt::Key_1);
    EXPECT_EQ(t.flash(), QStringLiteral("1 _"));
    ASSERT_TRUE(waitUntil([&] { return t.playback()->title() == QStringLiteral("Erster"); }, 4000));
    t.ui.key(Qt::Key_7);
    EXPECT_TRUE(waitUntil([&] { return t.flash() == QStringLiteral("Keine Sendernummer 7"); }, 4000));
    EXPECT_EQ(t.playback()->title(), QStringLiteral("Erster"));
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !slot->property("fullscreen").toBool(); }));
}

TEST(PlayerView, EmbeddedPlayerKeepsTheKeysAfterItsControlsHide) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    await(t.playback()->playMovie(t.item(970803), 0ms));
    ASSERT_TRUE(waitUntil([&] { return t.playingFrom(0.5); }, 15000));
    QQuickItem* slot = t.slot();
    slot->forceActiveFocus();
    t.ui.click(slot);
    ASSERT_TRUE(waitUntil([&] { return t.controlsShown(); }));

    // Play/pause takes the focus with its click; the keyboard goes on from there.
    QQuickItem* play = Ui::find(t.controls(), QStringLiteral("playPause"));
    t.ui.click(play);
    ASSERT_TRUE(waitUntil([&] { return t.playback()->player()->paused(); }));
    EXPECT_EQ(t.ui.focusedName(), QStringLiteral("playPause"));
    t.ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !t.playback()->player()->paused(); }));

    // When the controls go, the player has the focus again (with its ring), and OK still opens it big.
    ASSERT_TRUE(waitUntil([&] { return !t.controlsShown(); }, 8000));
    EXPECT_EQ(t.ui.focused(), slot);
    EXPECT_TRUE(slot->property("highlighted").toBool());
    t.ui.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));
    t.ui.key(Qt::Key_Escape);
}

TEST(PlayerView, DoubleClickInTheMiddleGoesFullScreenWithoutTouchingTheControls) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    await(t.playback()->playMovie(t.item(970803), 0ms));
    ASSERT_TRUE(waitUntil([&] { return t.playingFrom(0.5); }, 15000));
    QQuickItem* slot = t.slot();
    const QPointF centre = slot->mapToScene(QPointF(slot->width() / 2, slot->height() / 2));

    QTest::mouseDClick(t.ui.window, Qt::LeftButton, {}, centre.toPoint());
    // The first click's tap is undone by the second: the controls never show, play/pause is never
    // under the pointer.
    bool controlsSeen = false;
    for (int i = 0; i < 40; ++i) {
        controlsSeen = controlsSeen || t.controls() != nullptr;
        QTest::qWait(20);
    }
    EXPECT_FALSE(controlsSeen);
    EXPECT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));
    EXPECT_FALSE(t.playback()->player()->paused());
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !slot->property("fullscreen").toBool(); }));
}

TEST(PlayerView, PausedFilmAskedForAgainPlaysOnInFullScreen) {
    PlayerUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const MediaItem film = t.item(970803);
    await(t.playback()->playMovie(film, 0ms));
    ASSERT_TRUE(waitUntil([&] { return t.playingFrom(0.5); }, 15000));
    const int opened = t.server.requestCount(QStringLiteral("/movie/film.mkv"));
    t.playback()->player()->pause();
    ASSERT_TRUE(waitUntil([&] { return t.playback()->player()->paused(); }));

    // Its tile activated again: the big player, playing on from where it was, not a frozen picture.
    await(t.ui.services->plays()->play(film, std::nullopt, nullptr));
    ASSERT_TRUE(waitUntil([&] { return t.slot()->property("fullscreen").toBool(); }));
    EXPECT_TRUE(waitUntil([&] { return !t.playback()->player()->paused(); }));
    EXPECT_EQ(t.server.requestCount(QStringLiteral("/movie/film.mkv")), opened);
    t.ui.key(Qt::Key_Escape);
}
