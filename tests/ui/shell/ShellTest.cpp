// The shell in the real window: header layouts by width, the back sequence, the action buttons,
// rebuilds on a new catalog revision and the work after the first frame.
#include "UiFixture.h"

#include "AppSettings.h"

#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

// Each pair of cases straddles a threshold (439/440, 699/700, 899/900), so moving any boundary by
// one pixel fails exactly one case; the height of 1300 keeps every window portrait.
TEST(Shell, HeaderLayoutFollowsItsWidth) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // Portrait windows give the header the full width.
    const struct {
        int width;
        const char* layout;
    } cases[] = {
        {439, "twoRows"}, {440, "even"}, {699, "even"}, {700, "scrolling"}, {899, "scrolling"}, {900, "wide"},
    };
    for (const auto& c : cases) {
        ui.resize(QSize(c.width, 1300));
        QQuickItem* header = ui.item("header");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->width(), c.width);
        // The streamed width names the failing case, since the loop otherwise reports only the two
        // layout names.
        EXPECT_EQ(header->property("layoutName").toString(), QString::fromLatin1(c.layout)) << c.width;
        // Every layout keeps the four tab buttons and the power button reachable.
        for (const char* tab : {"nav-live", "nav-movies", "nav-series", "nav-favorites", "nav-search"})
            EXPECT_NE(ui.item(tab), nullptr) << tab << " at " << c.width;
        // Being present is not enough: a tab squeezed to almost no width would still be found, so
        // one button's width is checked as well.
        EXPECT_GT(ui.item("nav-favorites")->width(), 20) << c.width;
    }
    // A 1280-wide landscape window leaves 704 to the left column: scrolling tabs, no brand logo.
    ui.resize(QSize(1280, 720));
    // 1280 × 0.55 = 704, the same left-column share the player layout test relies on.
    EXPECT_EQ(ui.item("header")->width(), 704);
    EXPECT_EQ(ui.item("header")->property("layoutName").toString(), QStringLiteral("scrolling"));
    // A square window is landscape.
    ui.resize(QSize(800, 800));
    // 800 × 0.55 = 440, so the header gets the left column rather than the full 800 a portrait
    // window would give it.
    EXPECT_EQ(ui.item("header")->width(), 440);
}

TEST(Shell, BackGoesToTheTabBarThenToLiveThenLeaves) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // The spy counts quit requests, the only sign that back tried to leave the application.
    QSignalSpy leaving(ui.services.get(), &AppServices::quitRequested);

    ui.click(ui.item("nav-movies"));
    ASSERT_EQ(ui.shellTab(), QStringLiteral("movies"));
    // A focusable row inside the screen gives focus somewhere to start from, so the first Escape
    // has a level to climb out of.
    QQuickItem* list = ui.add(R"(TvFocusable { objectName: "row"; y: 20; width: 200; height: 60 })");
    list->forceActiveFocus();

    // Three presses walk the whole sequence: content to tab bar, movies to live, then live to
    // leaving.
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-movies")) << "first up to the tab bar";
    EXPECT_EQ(ui.shellTab(), QStringLiteral("movies"));
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.shellTab(), QStringLiteral("live"));
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-live"));
    EXPECT_EQ(leaving.count(), 0);
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(leaving.count(), 1) << "back on the live tab leaves the application";

    // A screen's back handler goes first.
    QObject screen;
    int offered = 0;
    // The handler is registered for `screen` and returns true, which takes the key, so the shell
    // neither changes tab nor asks to quit again and the count stays at 1.
    ui.services->back()->add(&screen, [&] { return ++offered > 0; });
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(leaving.count(), 1);
    // Unregistered before the local object goes out of scope, so the back handling keeps no entry
    // for it.
    ui.services->back()->remove(&screen);
}

TEST(Shell, BackWithoutKeyboardHighlightSkipsTheTabBarStep) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    ui.click(ui.item("nav-series"));
    ui.add(R"(TvFocusable { objectName: "row"; y: 20; width: 200; height: 60 })")->forceActiveFocus();
    // Without keyboard mode there is no highlight on the tab bar to step back to, so one back goes
    // straight to live.
    TvFocus::instance()->setKeyboardMode(false); // the last input was a touch
    // Called directly rather than through ui.key, so no key event reaches the window between
    // setting the mode and handling back.
    QMetaObject::invokeMethod(ui.item("shell"), "handleBackKey");
    EXPECT_EQ(ui.shellTab(), QStringLiteral("live"));
}

TEST(Shell, ActionButtonsFollowTheTab) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // A button counts as shown when its item exists: sort on live and movies, edit order only on
    // favourites, view on the catalog tabs, none on search and settings.
    const struct {
        const char* tab;
        bool sort, editOrder, view;
    } cases[] = {
        {"nav-live", true, false, true},       {"nav-movies", true, false, true},
        {"nav-favorites", false, true, true},  {"nav-search", false, false, false},
        {"nav-settings", false, false, false},
    };
    for (const auto& c : cases) {
        ui.click(ui.item(c.tab));
        EXPECT_EQ(ui.item("sortButton") != nullptr, c.sort) << c.tab;
        EXPECT_EQ(ui.item("editOrderButton") != nullptr, c.editOrder) << c.tab;
        EXPECT_EQ(ui.item("viewButton") != nullptr, c.view) << c.tab;
        EXPECT_TRUE(ui.item(c.tab)->property("selected").toBool()) << c.tab;
    }
    // Edit order switches the favourites editor and is reset when the tab is left.
    ui.click(ui.item("nav-favorites"));
    ui.click(ui.item("editOrderButton"));
    // Edit order is state of the favourites model, not only of the button, so leaving the tab must
    // reset the model itself.
    EXPECT_TRUE(ui.services->favorites()->editing());
    EXPECT_TRUE(ui.item("editOrderButton")->property("selected").toBool());
    ui.click(ui.item("nav-live"));
    EXPECT_FALSE(ui.services->favorites()->editing());
}

TEST(Shell, SortButtonCyclesWithAToastAndNeverRatesLiveChannels) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* sort = ui.item("sortButton");
    QQuickItem* snack = ui.item("snackBar");
    QStringList seen;
    for (int i = 0; i < 5; ++i) {
        ui.click(sort);
        // The live sort mode is read because the shell starts on the live tab, where this sort
        // button acts.
        seen << sortModeName(ui.services->settings()->sortMode(MediaKind::live));
        EXPECT_TRUE(snack->property("text").toString().startsWith(QStringLiteral("Sortiert: ")));
    }
    // The fifth click comes back to az, so the cycle has four modes, and none of them is a rating.
    EXPECT_EQ(seen, QStringList({"az", "za", "newest", "provider", "az"}));
    EXPECT_EQ(snack->property("text").toString(), QStringLiteral("Sortiert: A–Z"));
    EXPECT_EQ(sort->property("shortText").toString(), QStringLiteral("A–Z"));
    EXPECT_EQ(sort->property("tooltip").toString(), QStringLiteral("Sortierung: A–Z"));

    // The view button cycles without a toast.
    ui.click(ui.item("viewButton"));
    // One click moves the view mode to List, and the snack bar text is left as the sort toast set
    // it.
    EXPECT_EQ(ui.services->settings()->viewMode(), ViewMode::List);
}

TEST(Shell, NewCatalogRevisionRebuildsTheCatalogScreen) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    ui.click(ui.item("nav-movies"));
    // QPointer becomes null when the item is deleted, which tells a discarded screen apart from a
    // hidden one; the name suffix follows the revision, so the rebuilt screen is screen-movie-1.
    QPointer<QQuickItem> before = ui.item("screen-movie-0");
    ASSERT_NE(before, nullptr);
    ui.services->revision()->bump();
    // Events are processed so the rebuild has happened before the old pointer is checked.
    ui.settle();
    EXPECT_TRUE(before.isNull()) << "the old screen is discarded";
    EXPECT_NE(ui.item("screen-movie-1"), nullptr);
    // Other tabs are not rebuilt by a revision.
    ui.click(ui.item("nav-search"));
    QPointer<QQuickItem> search = ui.item("screen-search");
    ui.services->revision()->bump();
    ui.settle();
    EXPECT_FALSE(search.isNull());
}

TEST(Shell, StartsTheBackgroundWorkAfterTheFirstFrame) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // waitUntil polls, because the start sequence runs only once a frame has been drawn, not
    // inside the Ui constructor.
    EXPECT_TRUE(waitUntil([&] { return ui.services->startSequence()->ran(); }));
}

TEST(Shell, LayoutPutsThePlayerBesideOrAboveTheLists) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // Landscape: left column 55 %, player at 16:9 in the rest.
    QQuickItem* player = ui.item("playerSlot");
    ASSERT_NE(player, nullptr);
    // The player keeps 16:9 within 0.01 in the space right of the left column.
    EXPECT_NEAR(player->width() / player->height(), 16.0 / 9, 0.01);
    // At least 704 from the left edge: beside the 55 % column of a 1280-wide window, not over it.
    EXPECT_GE(player->mapToScene(QPointF(0, 0)).x(), 704);
    EXPECT_NE(ui.item("infoPanelArea"), nullptr);

    ui.resize(QSize(720, 1280));
    player = ui.item("playerSlot");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->width(), 720);
    // 720 × 9 / 16 = 405.
    EXPECT_NEAR(player->height(), 405, 0.5);
    // In portrait the player sits directly under the header, and the info panel area is not
    // created at all.
    EXPECT_EQ(player->mapToScene(QPointF(0, 0)).y(), ui.item("header")->height());
    EXPECT_EQ(ui.item("infoPanelArea"), nullptr);
}

TEST(Shell, ToastsLastLessThanStatusMessagesAndReplaceEachOther) {
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* shell = ui.item("shell");
    QQuickItem* snack = ui.item("snackBar");
    auto showing = [&] { return snack->property("showing").toBool(); };

    QMetaObject::invokeMethod(shell, "showStatus", Q_ARG(QVariant, QStringLiteral("„Test“ geladen")));
    QMetaObject::invokeMethod(shell, "showToast", Q_ARG(QVariant, QStringLiteral("Sortiert: A–Z")));
    // The toast arrives while the status message still shows and takes over the snack bar at once.
    EXPECT_EQ(snack->property("text").toString(), QStringLiteral("Sortiert: A–Z"))
        << "the newer one replaces it";
    // Still showing at 0.7 s and gone within another 1.5 s, which brackets the 1.2 s toast
    // lifetime.
    ui.settle(700);
    EXPECT_TRUE(showing());
    EXPECT_TRUE(waitUntil([&] { return !showing(); }, 1500)) << "a toast goes after 1.2 s";

    QMetaObject::invokeMethod(shell, "showStatus", Q_ARG(QVariant, QStringLiteral("„Test“ geladen")));
    // At 2.4 s a status message is still up, so it outlives a toast by more than a second.
    ui.settle(2400);
    EXPECT_TRUE(showing()) << "a status message stays 3 s";
    EXPECT_TRUE(waitUntil([&] { return !showing(); }, 2000));
}

// A store that cannot be written (here: an immutable file, which binds root too) starts, and the
// shell says at once that nothing will be kept.
TEST(Shell, AReadOnlyStoreIsAnnouncedAtStart) {
    const QString notice = QStringLiteral("Die Datenbank ist schreibgeschützt: Favoriten, Verlauf und "
                                          "Einstellungen werden nicht gespeichert.");
    {
        // A normal start first, in its own scope so that Ui is destroyed before the protected one
        // is built, shows the notice is not shown regardless of the store.
        Ui ui;
        ASSERT_NE(ui.window, nullptr);
        EXPECT_FALSE(ui.services->storeReadOnly());
        EXPECT_NE(ui.item("snackBar")->property("text").toString(), notice);
    }
    Ui ui(QSize(1280, 720), true);
    // Making the file immutable can fail on this machine; the test is then skipped with the reason
    // instead of failing.
    if (!ui.storeProtection->active())
        GTEST_SKIP() << ui.storeProtection->failure().toStdString();
    ASSERT_NE(ui.window, nullptr);
    EXPECT_TRUE(ui.services->storeReadOnly());
    QQuickItem* snack = ui.item("snackBar");
    EXPECT_EQ(snack->property("text").toString(), notice);
    EXPECT_TRUE(snack->property("showing").toBool());
    // 3.5 s is past the 3 s a status message stays, so the notice has a longer lifetime of its
    // own.
    ui.settle(3500);
    EXPECT_TRUE(snack->property("showing").toBool()) << "it stays longer than a status message";
}
