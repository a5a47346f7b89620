// Focus and input in the real window: OK keys, the highlight modes, focus regions and directional
// moves between header, content and player.
#include "UiFixture.h"

#include <QPointingDevice>

using namespace koru42;
using namespace koru42::test;

namespace {

// Three tiles in a row at the top of the content area, as a catalog screen would show them.
const QByteArray kTiles = R"(
Row {
    y: 20; x: 20; spacing: 20
    Repeater {
        model: ["tileA", "tileB", "tileC"]
        TvFocusable { objectName: modelData; width: 150; height: 100 }
    }
})";

} // namespace

// OK keys activate when released, not when pressed, and a long hold fires only onLongActivated.
TEST(Focus, OkActivatesOnReleaseAndHoldingRunsOnlyTheLongAction) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* probe = ui.add(R"(TvFocusable {
        objectName: "probe"; width: 100; height: 60; longPressable: true
        property int presses: 0; property int longs: 0
        onActivated: presses++; onLongActivated: longs++ })");
    ASSERT_NE(probe, nullptr);
    probe->forceActiveFocus();

    int presses = 0;
    // presses counts the activations expected so far; it goes up by one at each release.
    for (Qt::Key okKey : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Select}) {
        QTest::keyPress(ui.window, okKey);
        EXPECT_EQ(probe->property("presses").toInt(), presses) << "activates on release, not on press";
        QTest::keyRelease(ui.window, okKey);
        EXPECT_EQ(probe->property("presses").toInt(), ++presses) << okKey;
    }
    // This press of Return is held long enough to count as long: longs goes to 1 and the release
    // that follows adds no activation.
    ui.key(Qt::Key_Return, 600);
    EXPECT_EQ(probe->property("longs").toInt(), 1);
    EXPECT_EQ(probe->property("presses").toInt(), presses) << "the release after a long press does nothing";

    // Losing the focus mid-press ends the press: the release elsewhere activates nothing.
    QTest::keyPress(ui.window, Qt::Key_Return);
    // The focus leaves the probe while Return is still down, so the release arrives at another
    // control.
    ui.item("nav-live")->forceActiveFocus();
    QTest::keyRelease(ui.window, Qt::Key_Return);
    // Waiting 550 ms leaves time for any pending long-press action to fire; neither counter may
    // move.
    ui.settle(550);
    EXPECT_EQ(probe->property("presses").toInt(), presses);
    EXPECT_EQ(probe->property("longs").toInt(), 1);
}

// The focus ring depends on TvFocus::keyboardMode(): a touch turns it off, while keys and mouse
// clicks leave the ring showing.
TEST(Focus, RingShowsAfterKeysAndMouseButNotAfterTouch) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* live = ui.item("nav-live");
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->hasActiveFocus()) << "focus starts on the live tab";
    EXPECT_TRUE(live->property("highlighted").toBool());

    // A touch device is registered so that the press and release below arrive as touch events, not
    // as mouse events.
    QPointingDevice* touchScreen = QTest::createTouchDevice();
    QQuickItem* movies = ui.item("nav-movies");
    // The centre of the movies tab, in window coordinates, where the tap lands.
    const QPoint at = movies->mapToScene(QPointF(movies->width() / 2, movies->height() / 2)).toPoint();
    QTest::touchEvent(ui.window, touchScreen).press(0, at);
    QTest::touchEvent(ui.window, touchScreen).release(0, at);
    ui.settle();
    // The tap switches the tab, but the control that now has the focus shows no ring.
    EXPECT_EQ(ui.shellTab(), QStringLiteral("movies"));
    EXPECT_FALSE(TvFocus::instance()->keyboardMode());
    EXPECT_FALSE(ui.item("nav-movies")->property("highlighted").toBool());

    // Any arrow key turns keyboard mode back on, and the focused control is highlighted again.
    ui.key(Qt::Key_Right);
    EXPECT_TRUE(TvFocus::instance()->keyboardMode());
    EXPECT_TRUE(ui.focused()->property("highlighted").toBool());

    // The mouse leaves the mode alone: a click focuses and the ring shows.
    ui.click(ui.item("nav-series"));
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-series"));
    EXPECT_TRUE(ui.focused()->property("highlighted").toBool());
    EXPECT_EQ(ui.shellTab(), QStringLiteral("series"));
}

// Arrows move the focus across regions: from the header down into the tiles, along the row, and on
// to the player slot to the right.
TEST(Focus, ArrowsMoveBetweenHeaderContentAndPlayer) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // Adds the three tiles from kTiles at the top of the content area.
    ASSERT_NE(ui.add(kTiles), nullptr);

    ui.item("nav-live")->forceActiveFocus();
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("tileA"));
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("tileC"));
    // From the last tile, Right moves on to the player.
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("playerSlot"));
    // The player is the rightmost control, so Right keeps the focus where it is.
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("playerSlot")) << "nothing further right";

    // Back into the header: the focus returns to the control that had it there.
    ui.key(Qt::Key_Left);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-live"));
    // Down goes back to tileC, the tile last focused, even though tileA lies nearer below
    // nav-live.
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("tileC")) << "the content region remembers its tile";
    ui.key(Qt::Key_Up);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-live"));
}

// Only arrow keys lead a region back to its remembered control; Tab traversal and code that sets
// the focus do not.
TEST(Focus, RegionsReturnToTheirLastControlOnlyOnArrowEntry) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    ASSERT_NE(ui.add(kTiles), nullptr);

    // Remember nav-series in the header, then leave for the content.
    ui.click(ui.item("nav-series"));
    // The test checks only that some tile was reached, then puts the focus on tileA itself.
    ui.key(Qt::Key_Down);
    ASSERT_TRUE(ui.focusedName().startsWith(QStringLiteral("tile")));
    ui.item("tileA")->forceActiveFocus();

    // Shift+Tab enters the header from behind: the focus stays where traversal put it.
    QTest::keyClick(ui.window, Qt::Key_Backtab, Qt::ShiftModifier);
    ui.settle();
    // Backtab ends in the header, but not on nav-series, the control the header remembered.
    EXPECT_NE(ui.focusedName(), QStringLiteral("nav-series"));
    EXPECT_FALSE(ui.focusedName().startsWith(QStringLiteral("tile")));

    // Code entry (a screen focusing a control) keeps it too.
    ui.item("tileA")->forceActiveFocus();
    // Focus set from code reaches nav-movies directly, and nav-movies becomes the header's
    // remembered control.
    ui.item("nav-movies")->forceActiveFocus();
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-movies"));

    // Arrow entry goes back to the remembered control, not to the nearest one.
    ui.item("tileA")->forceActiveFocus();
    // Up from tileA returns to nav-movies, the control set from code above, so code entry updates
    // what the region remembers.
    ui.key(Qt::Key_Up);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-movies"));
}

// Inside a text field Left and Right move the caret, while Up and Down move the focus to the next
// field.
TEST(Focus, TextFieldKeepsLeftAndRightAndLeavesWithUpAndDown) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* form = ui.add(R"(Column {
        x: 20; y: 20; width: 300; spacing: 12
        TvTextField { objectName: "name"; width: 300; label: "NAME"; text: "abc" }
        TvTextField { objectName: "password"; width: 300; label: "PASSWORT"; obscure: true; text: "geheim" }
    })");
    ASSERT_NE(form, nullptr);
    // inputItem is the editor inside each TvTextField; that item takes the focus and holds the
    // caret.
    auto* name = ui.item("name")->property("inputItem").value<QQuickItem*>();
    auto* password = ui.item("password")->property("inputItem").value<QQuickItem*>();
    name->forceActiveFocus();
    // The caret is placed at the end of "abc".
    name->setProperty("cursorPosition", 3);

    ui.key(Qt::Key_Left);
    EXPECT_EQ(ui.focused(), name);
    // Left moved the caret from 3 to 2 and the focus stayed in the field.
    EXPECT_EQ(name->property("cursorPosition").toInt(), 2);
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focused(), password);
    // In a Qt Quick TextInput, echoMode 2 is Password, so the obscure field hides its text.
    EXPECT_EQ(password->property("echoMode").toInt(), 2) << "password hidden";
    ui.key(Qt::Key_Up);
    EXPECT_EQ(ui.focused(), name);
}

// A vertical list moves its current item with Up and Down and passes the focus on at its edges.
TEST(Focus, ListsMoveTheirCurrentItemAndHandFocusOnAtTheirEdges) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // 40 rows of 60 px in a 300 px view: five rows are visible at a time.
    QQuickItem* list = ui.add(R"(ListView {
        objectName: "list"; x: 20; y: 20; width: 300; height: 300; clip: true
        model: 40; keyNavigationEnabled: true
        delegate: TvFocusable { objectName: "row" + index; width: 300; height: 60 }
    })");
    ASSERT_NE(list, nullptr);
    ui.item("nav-live")->forceActiveFocus();
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("row0"));
    // Seven presses take the focus from row0 to row7, and currentIndex follows it.
    for (int i = 0; i < 7; ++i)
        ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("row7"));
    EXPECT_EQ(list->property("currentIndex").toInt(), 7);
    // row7 spans 420–480 px, below the 300 px view, so the list must have scrolled.
    EXPECT_GT(list->property("contentY").toDouble(), 0) << "the list scrolls its current row into view";
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("playerSlot")) << "sideways out of a vertical list";
    ui.key(Qt::Key_Left);
    // Left from the player returns to the header, not to the list.
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-live")) << "the header is nearer to the player";
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("row7")) << "the content region remembers the row";
    // Seven presses of Up go back to row0; one more leaves the list at its top edge.
    for (int i = 0; i < 7; ++i)
        ui.key(Qt::Key_Up);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("row0"));
    ui.key(Qt::Key_Up);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-live")) << "the top edge hands the focus on";
}

// Page keys, Home and End that no control takes move through the vertical list that holds the
// focus (five rows of 60 px fit: a page goes four rows on, keeping one in sight); the rows of a
// horizontal list inside it hand them to it, and a text field keeps Home and End for its caret.
TEST(Focus, PageKeysHomeAndEndMoveThroughTheVerticalList) {
    // Each row is a horizontal ListView of two tiles, so the focus sits inside a row nested in the
    // vertical list.
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* list = ui.add(R"(Column {
        property alias list: list
        TvTextField { objectName: "field"; width: 300; text: "abc" }
        ListView {
            id: list
            objectName: "list"; width: 300; height: 300; clip: true
            model: 40; keyNavigationEnabled: true
            delegate: ListView {
                objectName: "row" + index; width: 300; height: 60; orientation: ListView.Horizontal
                property int row: index
                model: 2
                delegate: TvFocusable { objectName: "tile" + row + "-" + index; width: 100; height: 60 }
            }
        }
    })")
                           ->property("list")
                           .value<QQuickItem*>();
    ASSERT_NE(list, nullptr);
    // The focus starts in the second tile of row 0, inside the horizontal list, which must pass
    // the page keys up to the vertical list.
    ui.item("tile0-1")->forceActiveFocus();
    // Worked steps, with four rows to a page: 0 → 4 → 8; End → 39; PageUp → 35; Home → 0. PageUp
    // at 0 stays at 0 and PageDown at 39 stays at 39.
    const struct {
        Qt::Key key;
        int row;
    } presses[] = {
        {Qt::Key_PageDown, 4}, {Qt::Key_PageDown, 8}, {Qt::Key_End, 39}, {Qt::Key_PageUp, 35},
        {Qt::Key_Home, 0},     {Qt::Key_PageUp, 0},   {Qt::Key_End, 39}, {Qt::Key_PageDown, 39},
    };
    for (const auto& press : presses) {
        ui.key(press.key);
        EXPECT_EQ(list->property("currentIndex").toInt(), press.row) << press.key;
        // The focus lands on a tile of the new current row, not just on the row.
        EXPECT_TRUE(ui.focusedName().startsWith(QStringLiteral("tile%1-").arg(press.row)))
            << press.key << ": " << ui.focusedName().toStdString();
        QQuickItem* row = ui.focused();
        // The focused tile's rectangle in list coordinates must lie within 0 to 300, so it is
        // fully in view.
        const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        EXPECT_TRUE(r.top() >= 0 && r.bottom() <= list->height()) << press.key << " in view";
    }

    QQuickItem* field = ui.item("field");
    // forceInputFocus puts the focus into the field's editor, where Home and End move the caret.
    QMetaObject::invokeMethod(field, "forceInputFocus");
    ui.key(Qt::Key_Home);
    EXPECT_EQ(ui.focused()->property("cursorPosition").toInt(), 0);
    // The list has no row beyond 39, and the field keeps the focus.
    ui.key(Qt::Key_PageDown);
    ui.key(Qt::Key_End);
    EXPECT_EQ(ui.focused()->property("cursorPosition").toInt(), 3);
    EXPECT_TRUE(TvFocus::isTextEditor(ui.focused()));
    EXPECT_EQ(list->property("currentIndex").toInt(), 39) << "the list stays";
}

// The back and forward arrows follow the row's scroll position, and one forward page stops at the
// row's end.
TEST(HorizontalRows, ArrowsAppearOnlyWhereTheRowCanScrollAndPageToTheExactEnd) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* host = ui.add(R"(Item {
        x: 20; y: 20; width: 400; height: 48
        property alias list: list
        property alias arrows: arrows
        property alias count: list.model
        ListView { id: list; anchors.fill: parent; orientation: ListView.Horizontal; model: 20
                   delegate: Rectangle { width: 100; height: 40 } }
        HorizontalScrollArrows { id: arrows; flickable: list }
    })");
    // Twenty items of 100 px make the row 2000 px wide in a 400 px view, so contentX runs from 0
    // to 1600.
    auto* list = host->property("list").value<QQuickItem*>();
    auto* arrows = host->property("arrows").value<QQuickItem*>();
    auto state = [&] {
        return std::pair(arrows->property("canBack").toBool(), arrows->property("canForward").toBool());
    };
    EXPECT_EQ(state(), std::pair(false, true));
    // 0.5 px from the start still counts as the start, so no back arrow shows.
    list->setProperty("contentX", 0.5);
    EXPECT_EQ(state(), std::pair(false, true)) << "half a pixel from the start is the start";

    // Paging forward near the end stops exactly at the end (2000 wide, 400 visible).
    list->setProperty("contentX", 1500);
    QMetaObject::invokeMethod(arrows, "page", Q_ARG(QVariant, 1));
    // The wait lets the paging motion finish before contentX is read.
    ui.settle(400);
    EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 1600);
    EXPECT_EQ(state(), std::pair(true, false));

    // A row that fits shows no arrows.
    host->setProperty("count", 3);
    ui.settle();
    EXPECT_EQ(state(), std::pair(false, false));
}

// A row with margins rests at −leftMargin and ends with its right margin shown: the wheel and the
// page arrows both reach exactly those ends, and no arrow stays at an end.
TEST(HorizontalRows, WheelAndArrowsReachBothEndsOfARowWithMargins) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* host = ui.add(R"(Item {
        x: 20; y: 20; width: 400; height: 48
        property alias list: list
        property alias arrows: arrows
        ListView { id: list; anchors.fill: parent; orientation: ListView.Horizontal; model: 20
                   leftMargin: 16; rightMargin: 24
                   delegate: Rectangle { width: 100; height: 40 } }
        HorizontalWheelScroll { flickable: list }
        HorizontalScrollArrows { id: arrows; flickable: list }
    })");
    // With leftMargin 16 and rightMargin 24, contentX rests at −16 and reaches its end at 2000 +
    // 24 − 400 = 1624.
    auto* list = host->property("list").value<QQuickItem*>();
    auto* arrows = host->property("arrows").value<QQuickItem*>();
    const QPointF over = list->mapToScene(QPointF(200, 20));
    // Sends one wheel event over the row: a dy of 120 is one notch, positive scrolls back and
    // negative scrolls forward.
    auto wheel = [&](int dy) {
        QWheelEvent event(over, ui.window->mapToGlobal(over), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ui.window, &event);
        ui.settle(20);
    };
    auto x = [&] { return list->property("contentX").toDouble(); };
    auto arrowsShown = [&] {
        return std::pair(arrows->property("canBack").toBool(), arrows->property("canForward").toBool());
    };
    const double start = -16;
    const double end = 2000 + 24 - 400;
    ASSERT_DOUBLE_EQ(x(), start);
    // A notch back while already at −16 leaves the row at its start.
    wheel(120);
    EXPECT_DOUBLE_EQ(x(), start) << "a wheel back at the start leaves the row where it is";
    EXPECT_EQ(arrowsShown(), std::pair(false, true));

    // At most 20 notches, stopping once the end is reached; the next line checks that the end is
    // exactly 1624.
    for (int i = 0; i < 20 && x() < end; ++i)
        wheel(-120);
    EXPECT_DOUBLE_EQ(x(), end) << "the wheel reaches the end";
    EXPECT_EQ(arrowsShown(), std::pair(true, false));
    // One more notch at the end leaves the row where it is.
    wheel(-120);
    EXPECT_DOUBLE_EQ(x(), end);
    for (int i = 0; i < 20 && x() > start; ++i)
        wheel(120);
    EXPECT_DOUBLE_EQ(x(), start) << "and the start";
    EXPECT_EQ(arrowsShown(), std::pair(false, true));
}

// Arrow keys walk a row of chips with margins to either end: the row then rests at that end, so
// no page arrow is left over the first or the last chip.
TEST(HorizontalRows, ChipsFocusedAtTheEndsStandClearOfThePageArrows) {
    // keyNavigationEnabled is false, so Left and Right between chips are handled by the
    // directional focus moves rather than by the ListView.
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* host = ui.add(R"(Item {
        x: 20; y: 20; width: 400; height: 48
        property alias list: list
        ListView { id: list; anchors.fill: parent; orientation: ListView.Horizontal; model: 12
                   leftMargin: 16; rightMargin: 24; spacing: 6; keyNavigationEnabled: false
                   delegate: PillButton { objectName: "chip" + index; text: "Kategorie " + index } }
        HorizontalScrollArrows { objectName: "arrows"; flickable: list }
    })");
    auto* arrows = ui.item("arrows");
    // The rectangles of the arrows shown, in the window.
    auto shownArrows = [&] {
        QList<QRectF> shown;
        for (QQuickItem* arrow : arrows->childItems()) {
            if (arrow->isVisible() && arrow->width() > 0)
                shown << arrow->mapRectToScene(QRectF(0, 0, arrow->width(), arrow->height()));
        }
        return shown;
    };
    auto clearOfArrows = [&](const char* name) {
        QQuickItem* chip = ui.item(name);
        const QRectF r = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
        for (const QRectF& arrow : shownArrows()) {
            if (arrow.intersects(r))
                return false;
        }
        return true;
    };
    ui.item("chip0")->forceActiveFocus();
    for (int i = 0; i < 11; ++i)
        ui.key(Qt::Key_Right);
    ASSERT_EQ(ui.focusedName(), QStringLiteral("chip11"));
    // The wait lets the row finish scrolling before the arrows are checked.
    ui.settle(300);
    EXPECT_FALSE(arrows->property("canForward").toBool());
    EXPECT_TRUE(clearOfArrows("chip11"));
    for (int i = 0; i < 11; ++i)
        ui.key(Qt::Key_Left);
    ASSERT_EQ(ui.focusedName(), QStringLiteral("chip0"));
    ui.settle(300);
    EXPECT_FALSE(arrows->property("canBack").toBool());
    EXPECT_TRUE(clearOfArrows("chip0"));
    // At the first chip the row rests at −16, the negative of its left margin.
    EXPECT_DOUBLE_EQ(host->property("list").value<QQuickItem*>()->property("contentX").toDouble(), -16);
}

// The wheel scrolls a horizontal row sideways; once the row is at its end, the same wheel moves
// the Flickable page around it.
TEST(HorizontalRows, WheelScrollsSidewaysAndLeavesTheEndsToThePage) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* page = ui.add(R"(Flickable {
        objectName: "page"; x: 20; y: 20; width: 400; height: 200; contentHeight: 1000
        property alias list: list
        ListView { id: list; y: 50; width: 400; height: 48; orientation: ListView.Horizontal; model: 20
                   delegate: Rectangle { width: 100; height: 40 } }
        HorizontalWheelScroll { flickable: list }
    })");
    auto* list = page->property("list").value<QQuickItem*>();
    const QPointF over = list->mapToScene(QPointF(200, 20));
    auto wheel = [&](int dy) {
        QWheelEvent event(over, ui.window->mapToGlobal(over), QPoint(), QPoint(0, dy), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(ui.window, &event);
        ui.settle(100);
    };
    // One notch forward moves the row by 120 px, and the page stays at contentY 0.
    wheel(-120);
    EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 120);
    EXPECT_DOUBLE_EQ(page->property("contentY").toDouble(), 0);
    wheel(120);
    EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 0);
    // At the end of the row the wheel is left to the page around it.
    list->setProperty("contentX", 1600);
    wheel(-120);
    EXPECT_DOUBLE_EQ(list->property("contentX").toDouble(), 1600);
    // The page then scrolls down; this is polled, since the page does not take the wheel at once.
    EXPECT_TRUE(waitUntil([&] { return page->property("contentY").toDouble() > 0; }));
}
