// Picture-in-picture in the real window with real libmpv and a film over local HTTP: the window's
// shape and place while small and after, the player's one surface lent to the small view and given
// back, and the ways out; the stream is never opened again.
#include "PlayerUi.h"

#include "PipController.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>

#include <functional>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

const QString kFilm = QStringLiteral("/movie/film.mkv");

struct PipUi : PlayerUi {
    PipController* pip() { return ui.services->pip(); }
    QQuickItem* pipView() { return ui.item("pipView"); }
    QQuickItem* surface() { return ui.window->findChild<QQuickItem*>(QStringLiteral("videoSurface")); }
    bool surfaceIn(QQuickItem* ancestor) {
        for (QQuickItem* it = surface(); it; it = it->parentItem()) {
            if (it == ancestor)
                return true;
        }
        return false;
    }
    Qt::WindowFlags flags() { return ui.window->flags(); }
    bool small() {
        return flags().testFlag(Qt::FramelessWindowHint) && flags().testFlag(Qt::WindowStaysOnTopHint);
    }
    double position() { return playback()->player()->position(); }

    void playFilm() {
        await(playback()->playMovie(item(970803), 0ms));
        ASSERT_TRUE(waitUntil([&] { return playingFrom(0.5); }, 15000));
    }
    // The picture-in-picture button of the player's controls, as the user reaches it.
    void pressPipButton() {
        if (!controlsShown())
            ui.click(slot());
        ASSERT_TRUE(waitUntil([&] { return controlsShown(); }));
        QQuickItem* button = Ui::find(controls(), QStringLiteral("pipButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("label").toString(), QStringLiteral("Bild-im-Bild"));
        ui.click(button);
        ASSERT_TRUE(waitUntil([&] { return pip()->active() && pipView(); }));
    }
    // Points at the small window, which shows the mini buttons.
    QQuickItem* miniButton(const char* name) {
        QTest::mouseMove(ui.window, QPoint(240, 135));
        ui.settle(40);
        return ui.item(name);
    }
    void clickAt(QQuickItem* target) {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, centre.toPoint());
        ui.settle(40);
    }
};

// Where the small window belongs: the lower right corner of the first display.
QRect expectedSmallBounds() {
    const QRect screen = QGuiApplication::screens().first()->geometry();
    return QRect(screen.x() + screen.width() - 480 - 24, screen.y() + screen.height() - 270 - 72, 480, 270);
}

} // namespace

TEST(PictureInPicture, ShrinksToTheCornerOnTopAndComesBackWhereItWas) {
    PipUi t;
    ASSERT_NE(t.ui.window, nullptr);
    ASSERT_TRUE(t.pip()->available());
    EXPECT_FALSE(t.pip()->savedBounds().has_value());
    t.playFilm();
    QQuickItem* shell = t.ui.window->findChild<QQuickItem*>(QStringLiteral("shell"));
    ASSERT_NE(shell, nullptr);
    const QRect before = t.ui.window->geometry();
    const QSizeF shellSize = shell->size();
    const int opened = t.server.requestCount(kFilm);

    t.pressPipButton();
    EXPECT_EQ(t.ui.window->geometry(), expectedSmallBounds());
    EXPECT_TRUE(t.small());
    EXPECT_EQ(t.ui.window->minimumSize(), QSize(240, 135));
    EXPECT_EQ(t.pip()->savedBounds(), before);
    // Only the picture shows; the normal interface is hidden as it was, not squeezed into the corner.
    EXPECT_FALSE(shell->isVisible());
    EXPECT_EQ(shell->size(), shellSize);
    EXPECT_TRUE(t.surfaceIn(t.pipView()));
    EXPECT_EQ(t.surface()->size(), QSizeF(480, 270));
    EXPECT_TRUE(t.pipView()->hasActiveFocus());

    // Asking again while small keeps the bounds to go back to (a small window's would be useless).
    t.pip()->enter();
    QMetaObject::invokeMethod(t.ui.window, "enterPictureInPicture",
                              Q_ARG(QVariant, QVariant::fromValue(t.slot())));
    EXPECT_EQ(t.pip()->savedBounds(), before);
    EXPECT_EQ(t.ui.window->geometry(), expectedSmallBounds());

    // A resize by the user keeps 16:9, led by the side that changed.
    t.ui.window->resize(640, 300);
    EXPECT_TRUE(waitUntil([&] { return t.ui.window->size() == QSize(640, 360); }))
        << t.ui.window->width() << "x" << t.ui.window->height();
    t.ui.window->resize(600, 360);
    EXPECT_TRUE(waitUntil([&] { return t.ui.window->size() == QSize(600, 338); }))
        << t.ui.window->width() << "x" << t.ui.window->height();

    // The film goes on in the small window.
    const double small = t.position();
    EXPECT_TRUE(waitUntil([&] { return t.position() > small + 1; }, 8000));

    t.ui.key(Qt::Key_Escape);
    ASSERT_FALSE(t.pip()->active());
    EXPECT_EQ(t.ui.window->geometry(), before);
    EXPECT_FALSE(t.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(t.flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(t.ui.window->minimumSize(), QSize(240, 135)) << "the small minimum stays";
    EXPECT_TRUE(shell->isVisible());
    EXPECT_TRUE(t.surfaceIn(t.slot()));
    t.ui.settle();
    EXPECT_EQ(t.surface()->size(), t.slot()->size());
    // A resize now is the user's alone.
    t.ui.window->resize(1000, 700);
    t.ui.settle(100);
    EXPECT_EQ(t.ui.window->size(), QSize(1000, 700));

    const double big = t.position();
    EXPECT_TRUE(waitUntil([&] { return t.position() > big + 1; }, 8000));
    EXPECT_FALSE(t.playback()->player()->paused());
    EXPECT_EQ(t.server.requestCount(kFilm), opened) << "the stream was opened again";
}

TEST(PictureInPicture, EveryWayBackRestoresTheWindow) {
    PipUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.playFilm();
    const QRect before = t.ui.window->geometry();
    const int opened = t.server.requestCount(kFilm);
    const struct {
        const char* way;
        std::function<void()> leave;
    } ways[] = {
        {"Escape", [&] { t.ui.key(Qt::Key_Escape); }},
        {"return button",
         [&] {
             QQuickItem* back = t.miniButton("pipReturn");
             ASSERT_NE(back, nullptr);
             EXPECT_EQ(back->property("name").toString(), QStringLiteral("Wieder groß"));
             t.clickAt(back);
         }},
        {"double click",
         [&] {
             QTest::mouseDClick(t.ui.window, Qt::LeftButton, {}, QPoint(200, 200));
             t.ui.settle(40);
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        t.pressPipButton();
        ASSERT_EQ(t.ui.window->geometry(), expectedSmallBounds());
        // Without the pointer over the picture, the mini buttons stay away.
        EXPECT_EQ(t.ui.item("pipButtons"), nullptr);
        w.leave();
        EXPECT_TRUE(waitUntil([&] { return !t.pip()->active(); }, 2000));
        EXPECT_EQ(t.ui.window->geometry(), before);
        EXPECT_FALSE(t.small());
        EXPECT_TRUE(t.surfaceIn(t.slot()));
        EXPECT_EQ(t.ui.item("pipView"), nullptr);
    }
    EXPECT_EQ(t.server.requestCount(kFilm), opened);
}

TEST(PictureInPicture, FromFullScreenItLeavesFullScreenFirstAndReturnsEmbedded) {
    PipUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.playFilm();
    QQuickItem* slot = t.slot();
    QQuickItem* home = slot->parentItem();
    const QRect before = t.ui.window->geometry();
    const int opened = t.server.requestCount(kFilm);
    slot->forceActiveFocus();
    t.ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return slot->property("fullscreen").toBool(); }));

    t.pressPipButton();
    EXPECT_FALSE(slot->property("fullscreen").toBool());
    EXPECT_EQ(slot->parentItem(), home);
    EXPECT_NE(t.ui.window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(t.ui.window->geometry(), expectedSmallBounds());
    EXPECT_EQ(t.pip()->savedBounds(), before);
    EXPECT_TRUE(t.surfaceIn(t.pipView()));

    t.ui.key(Qt::Key_Escape);
    ASSERT_FALSE(t.pip()->active());
    // Back in the embedded player, not in full screen.
    EXPECT_FALSE(slot->property("fullscreen").toBool());
    EXPECT_EQ(slot->parentItem(), home);
    EXPECT_NE(t.ui.window->visibility(), QWindow::FullScreen);
    EXPECT_EQ(t.ui.window->geometry(), before);
    EXPECT_TRUE(t.surfaceIn(slot));
    EXPECT_EQ(t.server.requestCount(kFilm), opened);
}

TEST(PictureInPicture, MiniPlayButtonFollowsAndTogglesTheEngine) {
    PipUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.playFilm();
    t.pressPipButton();
    QQuickItem* play = t.miniButton("pipPlayPause");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->property("name").toString(), QStringLiteral("Pause"));
    EXPECT_EQ(play->size(), QSizeF(32, 32));
    // 6 px from the top and right edges, the way back rightmost, 6 px beside it.
    QQuickItem* back = t.ui.item("pipReturn");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mapToScene(QPointF(32, 0)), QPointF(480 - 6, 6));
    EXPECT_EQ(play->mapToScene(QPointF(32, 0)), QPointF(480 - 6 - 32 - 6, 6));
    EXPECT_FALSE(play->activeFocusOnTab());

    t.clickAt(play);
    ASSERT_TRUE(waitUntil([&] { return t.playback()->player()->paused(); }));
    EXPECT_EQ(play->property("name").toString(), QStringLiteral("Abspielen"));
    EXPECT_TRUE(t.pip()->active()) << "a click on a button is no way back";
    t.clickAt(play);
    ASSERT_TRUE(waitUntil([&] { return !t.playback()->player()->paused(); }));
    EXPECT_EQ(play->property("name").toString(), QStringLiteral("Pause"));
    t.pip()->exit();
    EXPECT_FALSE(t.pip()->active());
    t.pip()->exit();
    EXPECT_FALSE(t.small());
}

// The brightness drag (left half, up and down) dims the picture but not the controls, and the dimming
// goes with the picture into the small window; dragged back up, nothing dims.
TEST(PictureInPicture, BrightnessDragDimsThePictureWhereverItIs) {
    PipUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.playFilm();
    QQuickItem* slot = t.slot();
    const auto dragOnLeftHalf = [&](double fromY, double toY) {
        const QPointF topLeft = slot->mapToScene(QPointF(0, 0));
        const QPoint from = (topLeft + QPointF(slot->width() * 0.25, slot->height() * fromY)).toPoint();
        const QPoint to = (topLeft + QPointF(slot->width() * 0.25, slot->height() * toY)).toPoint();
        QTest::mousePress(t.ui.window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(t.ui.window, from + (to - from) * step / 10, 15);
        QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, to);
        t.ui.settle(60);
    };
    EXPECT_EQ(t.ui.item("brightnessDim"), nullptr) << "full brightness dims nothing";

    // Down by 40 % of the height: half of 80 % of the height, so the level falls to about 50 %.
    dragOnLeftHalf(0.3, 0.7);
    QQuickItem* dim = t.ui.item("brightnessDim");
    ASSERT_NE(dim, nullptr);
    EXPECT_NEAR(dim->opacity(), 0.5 * 0.85, 0.1);
    EXPECT_TRUE(t.surfaceIn(slot));
    const double dimmed = dim->opacity();

    t.pressPipButton();
    dim = t.ui.item("brightnessDim");
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), dimmed);
    bool inSmallWindow = false;
    for (QQuickItem* it = dim; it; it = it->parentItem())
        inSmallWindow = inSmallWindow || it == t.pipView();
    EXPECT_TRUE(inSmallWindow);
    t.ui.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !t.pip()->active() && t.surfaceIn(slot); }));

    // All the way up: nothing dims any more.
    dragOnLeftHalf(0.75, 0.05);
    EXPECT_EQ(t.ui.item("brightnessDim"), nullptr);
}
