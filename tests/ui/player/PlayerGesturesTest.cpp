// What the player's keys, taps and drags ask of the playback: the key table, drag kinds and their
// effects, channel-number entry and the controls' auto-hide. Timers run shortened, not waited out.
#include "PlayerGestures.h"
#include "ChannelDigits.h"
#include "ControlsVisibility.h"
#include "PlaybackLevels.h"
#include "PlayerDrag.h"
#include "TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// A player layer of 1000 × 500 playing a film of 10 minutes at 1 minute, or a live channel, composed
// as the player view composes it: the key router over the controls' visibility, the channel digits
// and the drags, with the playback's levels.
struct Layer {
    // The levels a drag changes; the constructor hands them to the drag, and the volume and
    // brightness cases read the result back from here.
    PlaybackLevels levels;
    ControlsVisibility controls;
    ChannelDigits digits;
    PlayerDrag d;
    PlayerGestures g;
    // Each spy records one request signal. zapRequested exists on both the router and the drag, so
    // key and double-tap zaps land in zaps while drag zaps land in dragZaps, and the two can be
    // checked apart.
    QSignalSpy zaps{&g, &PlayerGestures::zapRequested};
    QSignalSpy dragZaps{&d, &PlayerDrag::zapRequested};
    QSignalSpy relativeSeeks{&g, &PlayerGestures::seekRelativeRequested};
    QSignalSpy seeks{&d, &PlayerDrag::seekRequested};
    QSignalSpy numbers{&digits, &ChannelDigits::numberRequested};
    QSignalSpy fullscreen{&g, &PlayerGestures::fullscreenToggleRequested};
    QSignalSpy toggles{&g, &PlayerGestures::togglePlayRequested};
    QSignalSpy channelSheets{&g, &PlayerGestures::channelSheetRequested};
    QSignalSpy favoriteSheets{&g, &PlayerGestures::favoritesSheetRequested};
    QSignalSpy dragFavoriteSheets{&d, &PlayerDrag::favoritesSheetRequested};
    QSignalSpy listSheets{&d, &PlayerDrag::listSheetRequested};
    // Kept out of total(), so a volume drag that changes the level several times still counts as
    // no request there.
    QSignalSpy volumes{&levels, &PlaybackLevels::volumeChanged};
    QSignalSpy restarts{&g, &PlayerGestures::restartRequested};

    // Wires the parts the way the player view does: the router gets the controls' visibility, the
    // digits and the drag, and the drag gets the levels. Both router and drag see the same live
    // flag and the 1000 × 500 size, while only the router knows about full screen and only the
    // drag about position and duration.
    Layer(bool live, bool fullscreen) {
        g.setControlsVisibility(&controls);
        g.setDigits(&digits);
        g.setDrag(&d);
        d.setLevels(&levels);
        for (QObject* o : {static_cast<QObject*>(&g), static_cast<QObject*>(&d)}) {
            o->setProperty("live", live);
            o->setProperty("size", QSizeF(1000, 500));
        }
        g.setProperty("fullscreen", fullscreen);
        // A film at 1:00 of 10:00, in milliseconds. The seek cases below are computed from these
        // two values.
        d.setProperty("positionMs", 60'000.0);
        d.setProperty("durationMs", 600'000.0);
        // Every timer runs at 2 % of its length, so auto-hide, flash and digit timeouts end within
        // waitUntil's wait instead of real seconds.
        setTimeScale(0.02);
    }
    // Only the router, the controls and the digits own timers. The drag gets no scale because it
    // acts on its own moves.
    void setTimeScale(double scale) {
        g.setTimeScale(scale);
        controls.setTimeScale(scale);
        digits.setTimeScale(scale);
    }
    // Counts every request made through any of the spies, with volume changes left out. The key
    // table uses it to prove that a key makes at most one request.
    int total() const {
        return int(zaps.count() + dragZaps.count() + relativeSeeks.count() + seeks.count() + numbers.count() +
                   fullscreen.count() + toggles.count() + channelSheets.count() + favoriteSheets.count() +
                   dragFavoriteSheets.count() + listSheets.count() + restarts.count());
    }
    // Each step is a delta that the drag adds to what came before. {5,0} then {8,0} is therefore a
    // 13 px drag, and {500,0} twice covers the full 1000 px width.
    void drag(QPointF from, QList<QPointF> steps) {
        d.begin(from.x(), from.y());
        for (const QPointF& step : steps)
            d.move(step.x(), step.y());
        d.end();
    }
};

} // namespace

// Each row names the player's state, the key and whether it repeats, together with the expected
// consumed flag and the single request that should follow.
TEST(PlayerGestures, KeysDoWhatTheTableSays) {
    const struct {
        const char* what;
        bool live, fullscreen, controlsShown;
        int key;
        bool repeat;
        bool consumed;
        const char* effect; // the request it makes, "" for none
    } cases[] = {
        {"media key anywhere", false, false, false, Qt::Key_MediaTogglePlayPause, false, true, "toggle"},
        {"media key repeat", true, true, false, Qt::Key_MediaTogglePlayPause, true, true, ""},
        {"embedded OK", true, false, false, Qt::Key_Return, false, true, "fullscreen"},
        {"embedded OK repeat", true, false, false, Qt::Key_Return, true, true, ""},
        {"embedded arrow", true, false, false, Qt::Key_Up, false, false, ""},
        {"controls shown: arrows move focus", true, true, true, Qt::Key_Up, false, false, ""},
        {"live up zaps", true, true, false, Qt::Key_Up, false, true, "zap+1"},
        {"live up held zaps per repeat", true, true, false, Qt::Key_Up, true, true, "zap+1"},
        {"live channel down", true, true, false, Qt::Key_ChannelDown, false, true, "zap-1"},
        {"live page up", true, true, false, Qt::Key_PageUp, false, true, "zap+1"},
        {"live left: channels", true, true, false, Qt::Key_Left, false, true, "channels"},
        {"live right: favourites", true, true, false, Qt::Key_Right, false, true, "favourites"},
        {"live right repeat", true, true, false, Qt::Key_Right, true, true, ""},
        {"film left seeks back", false, true, false, Qt::Key_Left, false, true, "seek-10000"},
        {"film right held seeks", false, true, false, Qt::Key_Right, true, true, "seek10000"},
        {"film rewind", false, true, false, Qt::Key_AudioRewind, false, true, "seek-30000"},
        {"film forward", false, true, false, Qt::Key_AudioForward, false, true, "seek30000"},
        {"film up shows controls", false, true, false, Qt::Key_Up, false, true, ""},
        {"film digit is not entry", false, true, false, Qt::Key_5, false, false, ""},
        {"other key", false, true, false, Qt::Key_A, false, false, ""},
        {"live R restarts the programme", true, true, false, Qt::Key_R, false, true, "restart"},
        {"live R also embedded", true, false, false, Qt::Key_R, false, true, "restart"},
        {"live R also over the controls", true, true, true, Qt::Key_R, false, true, "restart"},
        {"live R held restarts once", true, true, false, Qt::Key_R, true, true, ""},
        {"film R is no key of the player", false, true, false, Qt::Key_R, false, false, ""},
    };
    // A fresh Layer for every row, so no spy carries counts from an earlier case and the controls
    // start hidden unless the row shows them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layer l(c.live, c.fullscreen);
        if (c.controlsShown)
            l.controls.show();
        // The return value tells whether the player took the key. A key that is not taken is left
        // to whatever else handles keys, such as focus moves over shown controls.
        EXPECT_EQ(l.g.keyPressed(c.key, c.repeat), c.consumed);
        const QString effect = QString::fromLatin1(c.effect);
        // Turns the first spy that fired into the table's notation, checked in a fixed order. A
        // zap of 1 gives "zap" + "+" + "1" = "zap+1", a zap of -1 gives "zap" + "" + "-1" =
        // "zap-1", and a seek of -10000 gives "seek-10000".
        QString made;
        if (l.toggles.count())
            made = QStringLiteral("toggle");
        else if (l.fullscreen.count())
            made = QStringLiteral("fullscreen");
        else if (l.zaps.count())
            made =
                QStringLiteral("zap%1%2").arg(l.zaps[0][0].toInt() > 0 ? "+" : "").arg(l.zaps[0][0].toInt());
        else if (l.channelSheets.count())
            made = QStringLiteral("channels");
        else if (l.favoriteSheets.count())
            made = QStringLiteral("favourites");
        else if (l.relativeSeeks.count())
            made = QStringLiteral("seek%1").arg(l.relativeSeeks[0][0].toInt());
        else if (l.restarts.count())
            made = QStringLiteral("restart");
        EXPECT_EQ(made, effect);
        // A second request of any kind would slip past the single name built above, so the total
        // is checked as well.
        EXPECT_LE(l.total(), 1);
    }
}

TEST(PlayerGestures, KeySeeksFlashTheirStepAndOkShowsTheControls) {
    Layer l(false, true);
    // A film in full screen with hidden controls: Right seeks 10 s forward and flashes its step.
    l.g.keyPressed(Qt::Key_Right, false);
    EXPECT_EQ(l.g.flashText(), QStringLiteral("+10 s"));
    l.g.keyPressed(Qt::Key_AudioRewind, false);
    // The flashed minus is U+2212, the minus sign, not an ASCII hyphen.
    EXPECT_EQ(l.g.flashText(), QStringLiteral("\u221230 s"));
    QSignalSpy focusPlay(&l.g, &PlayerGestures::focusPlayRequested);
    // OK first shows the hidden controls and asks for focus on play.
    EXPECT_TRUE(l.g.keyPressed(Qt::Key_Return, false));
    EXPECT_TRUE(l.controls.shown());
    EXPECT_EQ(focusPlay.count(), 1);
    // The release now belongs to the shown controls (a control acts only on its own press).
    EXPECT_FALSE(l.g.keyReleased(Qt::Key_Return, false));
    // Shown controls leave the keys to them; each key keeps them a while longer.
    EXPECT_FALSE(l.g.keyPressed(Qt::Key_Left, false));
    // Only the Right and the Rewind earlier made seeks. The Left pressed over the shown controls
    // added none.
    EXPECT_EQ(l.relativeSeeks.count(), 2);
    EXPECT_TRUE(waitUntil([&] { return !l.controls.shown(); })) << "hidden after the (shortened) 5 s";
    EXPECT_TRUE(waitUntil([&] { return l.g.flashText().isEmpty(); }));
}

// Five digits in a row keep only the last four, and the channel number is requested once the digit
// timer runs out.
TEST(PlayerGestures, TypedDigitsKeepTheLastFourAndAskForThatChannel) {
    Layer l(true, true);
    for (int key : {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5})
        EXPECT_TRUE(l.g.keyPressed(key, false));
    // "2345 _" shows the kept digits with a place for one more.
    EXPECT_EQ(l.g.flashText(), QStringLiteral("2345 _"));
    EXPECT_EQ(l.numbers.count(), 0) << "waits for more digits";
    ASSERT_TRUE(waitUntil([&] { return l.numbers.count() == 1; }));
    EXPECT_EQ(l.numbers[0][0].toInt(), 2345);
    // After the request the entry starts empty again. A typed number goes out as numberRequested,
    // never as a zap.
    EXPECT_TRUE(l.digits.digits().isEmpty());
    EXPECT_EQ(l.zaps.count(), 0);
}

TEST(PlayerGestures, DragsAreDecidedOnceAndActAtTheirEnd) {
    // Film: a horizontal drag seeks by 90 s per width, clamped to the film.
    {
        Layer l(false, false);
        // 5 + 8 = 13 px stays below every threshold, so no kind is chosen and nothing is
        // requested.
        l.drag({500, 250}, {{5, 0}, {8, 0}}); // 13 px: nothing
        EXPECT_EQ(l.total(), 0);
        EXPECT_EQ(l.d.kind(), PlayerDrag::Kind::None);
        l.drag({100, 250}, {{500, 0}, {500, 0}});
        ASSERT_EQ(l.seeks.count(), 1);
        // 1000 px is one full width, worth 90 s: 60 000 + 90 000 = 150 000 ms.
        EXPECT_EQ(l.seeks[0][0].toLongLong(), 60'000 + 90'000);
        l.d.setProperty("positionMs", 590'000.0);
        l.drag({0, 250}, {{1000, 0}});
        // From 590 000 ms, a full width would reach 680 000 ms, so the seek stops at the 600 000
        // ms duration.
        EXPECT_EQ(l.seeks[1][0].toLongLong(), 600'000) << "clamped to the duration";
        l.d.setProperty("positionMs", 5'000.0);
        l.d.begin(900, 250);
        l.d.move(-500, 0);
        // -500 px is -45 s, and 5 000 - 45 000 falls below zero. The flash during the drag already
        // shows the clamped time, while the seek itself waits for end().
        EXPECT_EQ(l.g.flashText(), QStringLiteral("0:00 / 10:00")) << "clamped to the start";
        l.d.end();
        EXPECT_EQ(l.seeks[2][0].toLongLong(), 0);
    }
    // Live: horizontal drags zap once they pass 15 % of the width; right brings the previous one.
    {
        Layer l(true, false);
        l.drag({500, 250}, {{100, 0}});
        // Live zapping starts at 15 % of 1000 px, which is 150 px. 100 px is not enough; 200 px
        // is.
        EXPECT_EQ(l.dragZaps.count(), 0) << "10 % of the width";
        l.drag({500, 250}, {{200, 0}});
        l.drag({500, 250}, {{-200, 0}});
        ASSERT_EQ(l.dragZaps.count(), 2);
        // A drag to the right asks for -1, the previous channel, and a drag to the left for +1.
        EXPECT_EQ(l.dragZaps[0][0].toInt(), -1);
        EXPECT_EQ(l.dragZaps[1][0].toInt(), 1);
        EXPECT_EQ(l.zaps.count(), 0) << "drags do not flash the title";
    }
    // Vertical drags: favourites from the top, the list up the middle, volume right, brightness left.
    {
        Layer l(true, false);
        // Starting at y 50, near the top of the 500 px height, an 80 px drag down opens the
        // favourites.
        l.drag({500, 50}, {{0, 80}});
        EXPECT_EQ(l.dragFavoriteSheets.count(), 1);
        l.drag({500, 400}, {{0, -80}});
        EXPECT_EQ(l.listSheets.count(), 1);
        l.drag({500, 400}, {{0, -40}});
        // 40 px is 8 % of 500 px. The 80 px drag just before, 16 %, was enough.
        EXPECT_EQ(l.listSheets.count(), 1) << "8 % of the height is not enough";
        const double before = l.levels.volume();
        // x 900 lies in the right half, so a vertical drag there sets the volume.
        l.d.begin(900, 400);
        l.d.move(0, 20);
        l.d.move(0, 40);
        EXPECT_EQ(l.d.kind(), PlayerDrag::Kind::Volume);
        // 20 + 40 = 60 px down. The full volume range spans 400 px, which is 80 % of the height,
        // so the level drops by 0.15, clamped to 0…1.
        const double expected = std::clamp(before - 60.0 / 400, 0.0, 1.0);
        EXPECT_NEAR(l.levels.volume(), expected, 1e-9);
        // Two moves give two volumeChanged signals. The volume follows each move and does not wait
        // for end().
        EXPECT_EQ(l.volumes.count(), 2) << "the volume follows every step";
        EXPECT_EQ(l.g.flashText(), QStringLiteral("Lautstärke %1 %").arg(qRound(expected * 100)));
        l.d.end();
        // x 100 lies in the left half, so a drag down there lowers the brightness.
        l.d.begin(100, 400);
        l.d.move(0, 20);
        EXPECT_EQ(l.d.kind(), PlayerDrag::Kind::Brightness);
        EXPECT_LT(l.levels.brightness(), 1.0);
        EXPECT_TRUE(l.g.flashText().startsWith(QStringLiteral("Helligkeit ")));
        l.d.end();
        // The flash clears by itself after the drag ends, on the shortened timer.
        EXPECT_TRUE(waitUntil([&] { return l.g.flashText().isEmpty(); }));
    }
}

// Each case double-taps once at x on the 1000 px layer and names the request made, in the key
// table's notation.
TEST(PlayerGestures, DoubleTapsByThirdsAndTapsToggleTheControls) {
    const struct {
        bool live;
        double x;
        const char* effect;
    } cases[] = {
        {false, 500, "fullscreen"}, {true, 640, "fullscreen"}, {true, 650, "zap+1"},
        {true, 350, "zap-1"},       {false, 900, "seek10000"}, {false, 100, "seek-10000"},
    };
    // A fresh Layer per tap, so every case starts with all spies at zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        Layer l(c.live, false);
        l.g.doubleTap(c.x);
        QString made;
        if (l.fullscreen.count())
            made = QStringLiteral("fullscreen");
        else if (l.zaps.count())
            made =
                QStringLiteral("zap%1%2").arg(l.zaps[0][0].toInt() > 0 ? "+" : "").arg(l.zaps[0][0].toInt());
        else if (l.relativeSeeks.count())
            made = QStringLiteral("seek%1").arg(l.relativeSeeks[0][0].toInt());
        EXPECT_EQ(made, QString::fromLatin1(c.effect));
    }
    Layer l(false, false);
    l.controls.setKeyboardMode(false);
    l.setTimeScale(0.1); // a 40 ms double-tap interval, a 300 ms auto-hide
    // A tap acts once the double-tap interval has passed without a second one.
    l.controls.tap();
    // A single tap does nothing at first; it only acts once the double-tap interval has passed.
    EXPECT_FALSE(l.controls.shown()) << "waits for a second tap";
    EXPECT_TRUE(waitUntil([&] { return l.controls.shown(); }));
    l.controls.tap();
    EXPECT_TRUE(waitUntil([&] { return !l.controls.shown(); }));
    // The first tap of a double tap never toggles them.
    l.controls.tap();
    l.g.doubleTap(500);
    // 100 ms outlasts the 40 ms double-tap interval, so a pending single tap would have shown the
    // controls by now.
    QTest::qWait(100);
    EXPECT_FALSE(l.controls.shown());
    EXPECT_EQ(l.fullscreen.count(), 1);
    // On a film, a long press asks for no channel list.
    l.g.longPress();
    EXPECT_EQ(l.channelSheets.count(), 0) << "long press lists channels only for live";
}
