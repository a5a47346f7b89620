// The favourites tab in the real window over a real store: the kind pages and their empty text,
// numbering, the editor's moves (drag and the position dialog) as the store keeps them, removing,
// leaving the tab while editing, and playing a live favourite in the favourites' order.
#include "BrowseFixture.h"

#include "AppSettings.h"

#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// Each test builds its own FavoritesUi, so every test starts from a fresh window and store; the
// constructor fills the catalogue before any step runs.
struct FavoritesUi {
    Ui ui;
    BrowseCatalog catalog;

    FavoritesUi() { catalog.build(ui); }

    // Each toggle is awaited before the next, so the list's order becomes the favourites' order
    // (the editor test relies on this). A name that is already a favourite would be taken out
    // instead, as the first test does with "Sport 1".
    void favorite(const QStringList& names) {
        for (const QString& name : names)
            await(ui.services->store()->userLists().toggleFavorite(itemNamed(ui, name)));
    }
    // Uses EXPECT rather than ASSERT because ASSERT cannot return a value, so on failure callers
    // get nullptr and must check it themselves.
    QQuickItem* open() {
        ui.click(ui.item("nav-favorites"));
        QQuickItem* screen = ui.item("screen-favorites");
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // Pages are numbered by kind: in these tests page 0 lists live channels and page 1 lists
    // films.
    QQuickItem* page(QQuickItem* screen, int index) {
        return Ui::find(screen, QStringLiteral("favoritePage%1").arg(index));
    }
    // The editor of the current page once it lists `count` rows.
    QQuickItem* editor(QQuickItem* screen, int count) {
        // Rows reach the editor asynchronously, so this polls until the current page's editor
        // exists and reports the wanted count. The waitUntil result is ignored; only a missing
        // editor is reported.
        QQuickItem* found = nullptr;
        waitUntil([&] {
            found = Ui::find(page(screen, screen->property("currentPage").toInt()),
                             QStringLiteral("favoritesEditor"));
            return found && found->property("count").toInt() == count;
        });
        EXPECT_NE(found, nullptr);
        return found;
    }
    // The names the editor shows, top to bottom.
    QStringList editorNames(QQuickItem* editor) {
        // Reads the editor's own source, which shows its order at once, unlike the store's copy
        // compared through favoriteNames.
        return sourceNames(editor->property("source").value<ItemSource*>());
    }
};

} // namespace

TEST(FavoritesView, EmptyPagesSayHowToAddAndListsAreNumbered) {
    FavoritesUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* screen = t.open();
    QQuickItem* empty = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (empty = Ui::find(t.page(screen, 0), QStringLiteral("emptyText"))); }));
    EXPECT_EQ(empty->property("text").toString(),
              QStringLiteral("Noch keine Live-TV-Favoriten.\nStern auf einem Titel anklicken."));

    // In list mode the favourites are numbered by their place, not by channel number.
    t.ui.services->settings()->setViewMode(ViewMode::List);
    // "Kanal 005" is added first and "Sport 1" second, so their places are 1 and 2 whatever their
    // channel numbers.
    t.favorite({QStringLiteral("Kanal 005"), QStringLiteral("Sport 1")});
    QQuickItem* row = nullptr;
    // A delegate can exist before its data arrive, so the test waits for "present" as well as the
    // row.
    ASSERT_TRUE(waitUntil([&] {
        row = Ui::find(t.page(screen, 0), QStringLiteral("row1"));
        return row && row->property("present").toBool();
    }));
    EXPECT_EQ(row->property("number").toString(), QStringLiteral("2"));
    EXPECT_EQ(Ui::find(t.page(screen, 0), QStringLiteral("row0"))->property("number").toString(),
              QStringLiteral("1"));

    // A favourite removed elsewhere goes without any reload.
    await(t.ui.services->store()->userLists().toggleFavorite(itemNamed(t.ui, QStringLiteral("Sport 1"))));
    // Row 1 is waited away with no reload or reopen in between, which shows the page follows the
    // store's change on its own.
    EXPECT_TRUE(waitUntil([&] { return Ui::find(t.page(screen, 0), QStringLiteral("row1")) == nullptr; }));
}

TEST(FavoritesView, EditorMovesByDialogAndDragAsTheStoreKeepsThem) {
    FavoritesUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const QStringList five = {"Action Film 1", "Action Film 2", "Action Film 3", "Drama Film 1",
                              "Drama Film 2"};
    t.favorite(five);
    // Sets the remembered page to the film page before opening, so the tab opens on the five
    // films.
    t.ui.services->favorites()->setLastPage(1);
    QQuickItem* screen = t.open();
    t.ui.click(t.ui.item("editOrderButton"));
    // Waits for all five rows, so the comparison below sees the whole list.
    QQuickItem* editor = t.editor(screen, 5);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(t.editorNames(editor), five);

    // The same dialog object serves every move below; its "opened" and "visible" properties show
    // whether it is showing.
    auto* dialog = editor->property("positionDialog").value<QObject*>();
    // Clicks the place button of a 0-based row, waits for the dialog, enters the text and confirms
    // with the move button.
    auto askAndEnter = [&](int row, const QString& text) {
        QQuickItem* rowItem = Ui::find(editor, QStringLiteral("editorRow%1").arg(row));
        t.ui.click(Ui::find(rowItem, QStringLiteral("place")));
        EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        QQuickItem* field = t.ui.item("positionField");
        field->setProperty("text", text);
        t.ui.click(t.ui.item("positionMove"));
    };
    // The moves run in sequence, each starting from the previous result. Rows are 0-based and the
    // entered places 1-based, with values past either end clamped. Row 2 ("Action Film 3") to "0"
    // goes to the top; that row, now row 0, to "999" goes to the end; from row 4, "2" puts it
    // second.
    const struct {
        int row;
        const char* text;
        QStringList expected;
    } moves[] = {
        {2, "0", {"Action Film 3", "Action Film 1", "Action Film 2", "Drama Film 1", "Drama Film 2"}},
        {0, "999", {"Action Film 1", "Action Film 2", "Drama Film 1", "Drama Film 2", "Action Film 3"}},
        {4, "2", {"Action Film 1", "Action Film 3", "Action Film 2", "Drama Film 1", "Drama Film 2"}},
    };
    for (const auto& move : moves) {
        askAndEnter(move.row, QString::fromLatin1(move.text));
        EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); })) << move.text;
        // The editor must show the new order at once, before the store has written it; the next
        // line then waits for the store to agree.
        EXPECT_EQ(t.editorNames(editor), move.expected) << "shown at once for " << move.text;
        EXPECT_TRUE(waitUntil([&] { return favoriteNames(t.ui, MediaKind::movie) == move.expected; }))
            << "kept by the store for " << move.text;
    }
    // An empty field keeps the dialog open; letters never get in.
    askAndEnter(0, QString());
    // Checked at once: a move with an empty field must not close the dialog.
    EXPECT_TRUE(dialog->property("visible").toBool());
    // Gives the field input focus so the key clicks below reach it.
    QMetaObject::invokeMethod(t.ui.item("positionField"), "forceInputFocus");
    QTest::keyClick(t.ui.window, Qt::Key_A);
    QTest::keyClick(t.ui.window, Qt::Key_B);
    // The field stays empty after A and B, so letters are filtered out.
    EXPECT_EQ(t.ui.item("positionField")->property("text").toString(), QString());
    t.ui.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    // Escape cancels, so the store still holds the order from the last move.
    EXPECT_EQ(favoriteNames(t.ui, MediaKind::movie), moves[2].expected);

    // Dragging the first row below the second swaps them, on screen and in the store.
    QQuickItem* handle =
        Ui::find(Ui::find(editor, QStringLiteral("editorRow0")), QStringLiteral("dragHandle"));
    ASSERT_NE(handle, nullptr);
    // Pitch is the distance between rows, so a drag of one pitch moves the row down one place.
    const double pitch = editor->property("pitch").toDouble();
    // The press starts at the handle's centre, mapped to scene coordinates as the window's mouse
    // events need.
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(t.ui.window, Qt::LeftButton, {}, start);
    // Six moves of a sixth of a pitch each, with a 10 ms delay, make a drag the handle follows
    // rather than a jump. Dragging row 0 ("Action Film 1") down one place turns A1, A3, A2 into
    // A3, A1, A2.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(t.ui.window, start + QPoint(0, int(step * pitch / 6)), 10);
    QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, start + QPoint(0, int(pitch)));
    const QStringList dragged = {"Action Film 3", "Action Film 1", "Action Film 2", "Drama Film 1",
                                 "Drama Film 2"};
    EXPECT_TRUE(waitUntil([&] { return t.editorNames(editor) == dragged; }));
    EXPECT_TRUE(waitUntil([&] { return favoriteNames(t.ui, MediaKind::movie) == dragged; }));

    // Remove takes the row out once the store lists it no more.
    t.ui.click(Ui::find(Ui::find(editor, QStringLiteral("editorRow0")), QStringLiteral("removeButton")));
    // Removing row 0 ("Action Film 3") leaves the dragged order without its first entry.
    EXPECT_TRUE(waitUntil([&] { return t.editorNames(editor) == dragged.mid(1); }));
    // No wait is needed here: the row goes only once the store no longer lists it.
    EXPECT_EQ(favoriteNames(t.ui, MediaKind::movie), dragged.mid(1));
}

TEST(FavoritesView, EditingLocksSwipingAndEndsWhenTheTabIsLeft) {
    FavoritesUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* screen = t.open();
    auto* pages = screen->property("pagesView").value<QQuickItem*>();
    // Swiping between kind pages is allowed outside the editor.
    EXPECT_TRUE(pages->property("interactive").toBool());
    t.ui.click(t.ui.item("editOrderButton"));
    // Checked right after the click, without waiting: swiping is locked as soon as editing starts.
    EXPECT_FALSE(pages->property("interactive").toBool()) << "no swiping while editing";
    ASSERT_TRUE(waitUntil([&] { return Ui::find(screen, QStringLiteral("favoritesEditor")) != nullptr; }));
    // Changes the page through its pill while editing, which must still work with swiping off.
    t.ui.click(t.ui.item("kindPill2"));
    EXPECT_EQ(screen->property("currentPage").toInt(), 2) << "the pills still change the page";
    // The view must actually scroll to page 2 (contentX equal to two page widths) within one
    // second; the page count, width and index are printed to help when it does not.
    EXPECT_TRUE(waitUntil(
        [&] { return qFuzzyCompare(pages->property("contentX").toDouble(), 2 * pages->width()); }, 1000))
        << pages->property("contentX").toDouble() << " " << pages->width() << " "
        << pages->property("currentIndex").toInt();

    // Leaving the tab must end editing at once, as checked before reopening.
    t.ui.click(t.ui.item("nav-live"));
    EXPECT_FALSE(t.ui.services->favorites()->editing());
    screen = t.open();
    // The tab reopens on the page left, but outside the editor.
    EXPECT_EQ(screen->property("currentPage").toInt(), 2) << "the same kind page";
    EXPECT_FALSE(t.ui.services->favorites()->editing());
    EXPECT_EQ(Ui::find(screen, QStringLiteral("favoritesEditor")), nullptr);
}

TEST(FavoritesView, LiveFavouritePlaysWithTheFavouritesList) {
    FavoritesUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.favorite({QStringLiteral("Musik 2"), QStringLiteral("Kanal 010"), QStringLiteral("Doku 1")});
    // Opens on page 0, the live page.
    t.ui.services->favorites()->setLastPage(0);
    QQuickItem* screen = t.open();
    // Counts finished play requests, so the test waits for exactly one play.
    QSignalSpy finished(t.ui.services->plays(), &PlayRequests::finished);
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Tile 1 is "Kanal 010", the second of the three favourites.
        tile = Ui::find(t.page(screen, 0), QStringLiteral("tile1"));
        return tile && tile->property("present").toBool();
    }));
    t.ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    Playback* playback = t.ui.services->playback();
    EXPECT_EQ(playback->title(), QStringLiteral("Kanal 010"));
    ASSERT_TRUE(playback->live().has_value());
    // The channel plays inside the favourites list rather than a category: no category, index 1 of
    // 3, which is its place among the favourites.
    EXPECT_TRUE(playback->live()->favorites);
    EXPECT_EQ(playback->live()->categoryId, std::nullopt);
    EXPECT_EQ(playback->live()->index, 1);
    EXPECT_EQ(playback->live()->count, 3);
}
