// The catalog tabs in the real window over a real store: pages and the remembered category, the
// continue page, chips and the category list, sort and view changes, the items view's geometry,
// numbering and paging, and what activating an entry does for each kind.
#include "BrowseFixture.h"

#include "AppSettings.h"

#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// Each test needs a real window over a store filled by BrowseCatalog. `ui` is declared before
// `catalog`, so the window and its services exist by the time `catalog.build(ui)` runs. If the
// window failed to load, `ui.window` stays null, which is why every test asserts on it first.
struct CatalogUi {
    Ui ui;
    BrowseCatalog catalog;

    CatalogUi() { catalog.build(ui); }

    QQuickItem* screen(const QString& kind) {
        // The screen's object name carries the store revision, so a screen built before a bump no
        // longer matches. For example, kind "movie" at revision 3 is looked up as
        // "screen-movie-3", and only a screen rebuilt for that revision counts.
        const QString name = QStringLiteral("screen-%1-%2").arg(kind).arg(ui.services->revision()->value());
        QQuickItem* found = nullptr;
        // `Ui::find` returns only visible items, so this waits until the screen for this revision
        // is shown and its model reports `loaded`.
        waitUntil([&] {
            found = Ui::find(ui.window->contentItem(), name);
            return found && objectProperty(found, "model")->property("loaded").toBool();
        });
        // Uses EXPECT rather than ASSERT so the caller still gets the null pointer back and
        // decides whether to stop.
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Opens the tab of `kind` and waits for its pages.
    QQuickItem* open(const QString& kind) {
        // Any kind other than "live" or "movie" goes to the series tab.
        const char* nav = kind == QLatin1String("live")    ? "nav-live"
                          : kind == QLatin1String("movie") ? "nav-movies"
                                                           : "nav-series";
        ui.click(ui.item(nav));
        return screen(kind);
    }
    // After a change the next catalog view shows (as after an import).
    QQuickItem* reopen(const QString& kind) {
        // Bumping the revision is what makes the catalog view build a fresh screen, as after an
        // import. `screen()` then waits for the name carrying the new revision, so the returned
        // screen has read the settings and tables as they are now.
        ui.services->revision()->bump();
        ui.settle();
        return screen(kind);
    }
    QString currentLabel(QQuickItem* screen) {
        // The label comes from the screen's own `pageLabel`, applied to the page at `currentPage`.
        // An index out of range yields an invalid QVariant, and that gives an empty label.
        const QVariantList pages = objectProperty(screen, "model")->property("pages").toList();
        const int current = screen->property("currentPage").toInt();
        QVariant label;
        QMetaObject::invokeMethod(screen, "pageLabel", Q_RETURN_ARG(QVariant, label),
                                  Q_ARG(QVariant, pages.value(current)));
        return label.toString();
    }
    QStringList labels(QQuickItem* screen) {
        QStringList all;
        // The labels are returned in page order, so list position i is page i and chip i.
        for (const QVariant& page : objectProperty(screen, "model")->property("pages").toList()) {
            QVariant label;
            QMetaObject::invokeMethod(screen, "pageLabel", Q_RETURN_ARG(QVariant, label),
                                      Q_ARG(QVariant, page));
            all << label.toString();
        }
        return all;
    }
    // The items view of the page at `index`, once its source is counted.
    QQuickItem* items(QQuickItem* screen, int index) {
        QQuickItem* view = nullptr;
        waitUntil([&] {
            // The page item is looked up inside the screen as "page<index>", and only visible
            // pages are found. Its `items` view counts only once `counted` is set, so callers can
            // rely on `count` and `columns`.
            QQuickItem* page = Ui::find(screen, QStringLiteral("page%1").arg(index));
            view = page ? page->property("items").value<QQuickItem*>() : nullptr;
            return view && view->property("counted").toBool();
        });
        EXPECT_NE(view, nullptr) << "page " << index;
        return view;
    }
    ItemSource* source(QQuickItem* items) { return items->property("source").value<ItemSource*>(); }
    void saveProgress(const QString& name, qint64 positionMs,
                      std::optional<qint64> durationMs = std::nullopt) {
        // Progress is stored under the favorite key of the catalog entry with that name. Without
        // `durationMs` the length stays unknown, and such an entry shows no watched bar (checked
        // in the continue-page test).
        await(ui.services->store()->userLists().saveProgress(favoriteKey(itemNamed(ui, name)), positionMs,
                                                             durationMs, std::nullopt));
    }
};

} // namespace

TEST(CatalogView, OpensTheRememberedCategoryOrElseTheFirstPage) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    AppSettings* settings = t.ui.services->settings();
    // Each case wipes hidden categories and history, then optionally hides one category or starts
    // one entry, remembers a category and reopens the tab. The expected page is the remembered one
    // when it still exists and is visible. Otherwise it is the first page: "Alle", or the continue
    // page "Weiterschauen" once something is started.
    const struct {
        const char* kind;
        std::optional<QString> remembered;
        const char* hide;     // a category hidden since
        const char* started;  // an entry with a started position
        const char* expected; // label of the page opened
    } cases[] = {
        {"live", QStringLiteral("Sport"), nullptr, nullptr, "Sport"},
        {"live", std::nullopt, nullptr, nullptr, "Alle"},
        {"live", QStringLiteral("Verschwunden"), nullptr, nullptr, "Alle"},
        {"live", QStringLiteral("Kino"), "Kino", nullptr, "Alle"},
        {"movie", QStringLiteral("Drama"), nullptr, nullptr, "Drama"},
        {"movie", QStringLiteral("Verschwunden"), nullptr, "Action Film 1", "Weiterschauen"},
        {"movie", QStringLiteral("Weiterschauen"), nullptr, "Action Film 1", "Weiterschauen"},
    };
    for (const auto& c : cases) {
        const QString kind = QString::fromLatin1(c.kind);
        // Both tables are cleared for every case so that a hidden category or a started film
        // cannot leak into the next case.
        await(t.ui.services->store()->run([](SqlConnection& db) {
            db.run("DELETE FROM hidden_categories");
            return db.run("DELETE FROM watch_history");
        }));
        if (c.hide)
            await(t.ui.services->store()->run([kind, name = QString::fromUtf8(c.hide)](SqlConnection& db) {
                return db.run("INSERT INTO hidden_categories (kind, name) VALUES (?1, ?2)", kind, name);
            }));
        if (c.started)
            t.saveProgress(QString::fromUtf8(c.started), 200000);
        // `mediaKindFromName` is dereferenced without a check; every kind in the table is one of
        // live, movie and series.
        settings->setLastCategory(*mediaKindFromName(kind), c.remembered);
        // Opening first brings the tab to the front. Then `reopen` builds a screen for a new
        // revision, so the page choice reads the state written just above instead of reusing the
        // screen from an earlier case.
        t.open(kind);
        QQuickItem* screen = t.reopen(kind);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(t.currentLabel(screen), QString::fromUtf8(c.expected))
            << c.kind << " remembering " << c.remembered.value_or(QStringLiteral("nothing")).toStdString();
    }

    // Every page change is remembered: a category by its name, the all-categories page as none.
    QQuickItem* screen = t.reopen(QStringLiteral("movie"));
    // The last case left "Action Film 1" started, so the continue page leads. That puts Drama at
    // index 3 and "Alle" at index 1, and chip i selects page i.
    ASSERT_EQ(t.labels(screen), QStringList({"Weiterschauen", "Alle", "Action", "Drama", "Komödie"}));
    t.ui.click(Ui::find(screen, QStringLiteral("chip3")));
    EXPECT_EQ(settings->lastCategory(MediaKind::movie), QStringLiteral("Drama"));
    t.ui.click(Ui::find(screen, QStringLiteral("chip1")));
    // The all-categories page is remembered as no category at all, not as the label "Alle".
    EXPECT_EQ(settings->lastCategory(MediaKind::movie), std::nullopt);
    t.ui.click(Ui::find(screen, QStringLiteral("chip0")));
    EXPECT_EQ(settings->lastCategory(MediaKind::movie), QStringLiteral("Weiterschauen"));
    // The remembered category also reaches the store as the setting "category_movie", with the
    // continue page kept under its label.
    EXPECT_EQ(await(t.ui.services->store()->readSetting(QStringLiteral("category_movie"))),
              QStringLiteral("Weiterschauen"));
}

TEST(CatalogView, ContinuePageFollowsTheHistoryButNeverForLive) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    // A started channel must not create a continue page for the live tab.
    t.saveProgress(QStringLiteral("Kanal 001"), 600000);
    EXPECT_EQ(t.labels(t.open(QStringLiteral("live"))).first(), QStringLiteral("Alle"))
        << "live channels get no continue page";

    QQuickItem* screen = t.open(QStringLiteral("movie"));
    EXPECT_EQ(t.labels(screen).first(), QStringLiteral("Alle")) << "nothing started yet";
    // The first resume point brings the continue page in front at once; the page shown stays.
    t.saveProgress(QStringLiteral("Action Film 2"), 130000, 1000000);
    ASSERT_TRUE(waitUntil([&] { return t.labels(screen).value(0) == QStringLiteral("Weiterschauen"); }));
    EXPECT_EQ(t.labels(screen).value(1), QStringLiteral("Alle"));
    EXPECT_EQ(screen->property("currentPage").toInt(), 1);
    EXPECT_EQ(t.currentLabel(screen), QStringLiteral("Alle"));
    screen = t.reopen(QStringLiteral("movie"));
    ASSERT_EQ(t.labels(screen).first(), QStringLiteral("Weiterschauen"));
    // Nothing has been remembered for movies in this test, so the reopened screen starts on
    // "Alle", which now sits at index 1.
    EXPECT_EQ(screen->property("currentPage").toInt(), 1) << "nothing remembered: the all-categories page";
    t.ui.click(Ui::find(screen, QStringLiteral("chip0")));

    // While shown, the page follows the history: a newly started film joins, a finished one goes.
    QQuickItem* items = t.items(screen, 0);
    ASSERT_NE(items, nullptr);
    // Only the film with a position is on the continue page; the live channel's progress does not
    // appear among the films.
    EXPECT_EQ(sourceNames(t.source(items)), QStringList({"Action Film 2"}));
    // Its tile shows how far the user got: 13 % of the film.
    QQuickItem* bar = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (bar = Ui::find(items, QStringLiteral("watchedBar"))) != nullptr; }));
    QQuickItem* part = Ui::find(bar, QStringLiteral("watchedPart"));
    ASSERT_NE(part, nullptr);
    // The filled part's share of the bar is 130000 / 1000000 = 0.13, within ±0.01.
    EXPECT_NEAR(part->width() / bar->width(), 0.13, 0.01);
    // This is saved without a duration, so "Drama Film 1" joins the page with an unknown length.
    t.saveProgress(QStringLiteral("Drama Film 1"), 500000);
    EXPECT_TRUE(waitUntil([&] { return sourceNames(t.source(items)).size() == 2; }));
    // A film of unknown length has no bar.
    for (const QString& name : {QStringLiteral("tile0"), QStringLiteral("tile1")}) {
        QQuickItem* tile = Ui::find(items, name);
        ASSERT_NE(tile, nullptr);
        const QString film = tile->property("label").toString();
        // Exactly one of the two tiles has a bar: the film saved with a duration.
        EXPECT_EQ(Ui::find(tile, QStringLiteral("watchedBar")) != nullptr,
                  film == QStringLiteral("Action Film 2"))
            << film.toStdString();
    }
    // At 960000 of 1000000 ms (96 %) the film counts as finished and must leave the page while it
    // is shown.
    t.saveProgress(QStringLiteral("Action Film 2"), 960000, 1000000);
    EXPECT_TRUE(waitUntil([&] { return sourceNames(t.source(items)) == QStringList({"Drama Film 1"}); }));

    // Emptying the history directly in the database must also empty the shown page, which then
    // shows the empty text instead of tiles.
    await(t.ui.services->store()->run([](SqlConnection& db) { return db.run("DELETE FROM watch_history"); }));
    EXPECT_TRUE(waitUntil([&] { return items->property("count").toInt() == 0; }));
    QQuickItem* empty = Ui::find(items, QStringLiteral("emptyText"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->property("text").toString(), QStringLiteral("Nichts angefangen."));
}

TEST(CatalogView, NeighbourChipSlidesAFarOneJumps) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* screen = t.open(QStringLiteral("live"));
    ASSERT_EQ(t.labels(screen), QStringList({"Alle", "Nachrichten", "Sport", "Kino", "Doku", "Musik"}));
    // The pages sit side by side in `pagesView`, so page i is fully shown at contentX = i × width.
    auto* pages = screen->property("pagesView").value<QQuickItem*>();
    const double width = pages->width();
    auto contentX = [&] { return pages->property("contentX").toDouble(); };

    t.ui.click(Ui::find(screen, QStringLiteral("chip1")));
    EXPECT_EQ(screen->property("currentPage").toInt(), 1);
    // Right after the click the view is still moving toward page 1. It reaches contentX = width
    // within a second.
    EXPECT_LT(contentX(), width) << "the neighbour slides in";
    EXPECT_TRUE(waitUntil([&] { return qFuzzyCompare(contentX(), width); }, 1000));

    t.ui.click(Ui::find(screen, QStringLiteral("chip4")));
    EXPECT_EQ(screen->property("currentPage").toInt(), 4);
    // Going from page 1 to page 4 skips the animation, so contentX is exactly 4 × width at once.
    EXPECT_DOUBLE_EQ(contentX(), 4 * width) << "a far page is jumped to";
    t.ui.settle(300);
    // After the jump, page 2 is not found among the visible items, so nothing between the old and
    // the new page was shown.
    EXPECT_EQ(Ui::find(screen, QStringLiteral("page2")), nullptr) << "no page between was built";
    EXPECT_EQ(t.labels(screen).at(4), QStringLiteral("Doku"));
    // A chip change is remembered by the category's label, here "Doku" for page 4.
    EXPECT_EQ(t.ui.services->settings()->lastCategory(MediaKind::live), QStringLiteral("Doku"));

    // The category list names every page, starts on the current one and selects the chosen one.
    t.ui.click(Ui::find(screen, QStringLiteral("categoriesButton")));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (row = t.ui.item("categoryRow2")) != nullptr; }));
    // The sheet opens with the current page (4) both selected and focused.
    EXPECT_TRUE(t.ui.item("categoryRow4")->property("selected").toBool());
    EXPECT_EQ(t.ui.focusedName(), QStringLiteral("categoryRow4"));
    t.ui.click(row);
    EXPECT_EQ(screen->property("currentPage").toInt(), 2);
    // Choosing a row closes the sheet; its rows disappear from the visible items.
    EXPECT_TRUE(waitUntil([&] { return t.ui.item("categoryRow2") == nullptr; })) << "the sheet closes";
}

TEST(CatalogView, SortChangeKeepsTheCategoryAndReloadsItInTheNewOrder) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* screen = t.open(QStringLiteral("movie"));
    // This store has no started entries, so the movie pages are Alle, Action, Drama, Komödie, and
    // chip3 is Komödie.
    t.ui.click(Ui::find(screen, QStringLiteral("chip3")));
    ASSERT_EQ(t.currentLabel(screen), QStringLiteral("Komödie"));
    QQuickItem* items = t.items(screen, 3);
    ASSERT_NE(items, nullptr);
    // A QPointer turns null when the old source is deleted, which is what the last check waits
    // for.
    QPointer<ItemSource> before = t.source(items);
    // The page's entries arrive from the store after the chip is chosen.
    EXPECT_TRUE(waitUntil([&] {
        return sourceNames(before) == QStringList({"Komödie Film 1", "Komödie Film 2"});
    })) << sourceNames(before).join(u',').toStdString();

    // The sort button cycles its order; two presses reach Z–A according to these comments.
    t.ui.click(t.ui.item("sortButton")); // A–Z
    t.ui.click(t.ui.item("sortButton")); // Z–A
    EXPECT_EQ(screen->property("currentPage").toInt(), 3);
    items = t.items(screen, 3);
    // The fresh source is counted first, then its page arrives.
    const QStringList reversed{"Komödie Film 2", "Komödie Film 1"};
    // Sorting must replace the source object, not reorder the old one. So the view waits for a
    // different source whose names come back reversed.
    EXPECT_TRUE(waitUntil([&] {
        return t.source(items) != before && sourceNames(t.source(items)) == reversed;
    })) << sourceNames(t.source(items)).join(u',').toStdString();
    // The previous source must be deleted once the new one has taken over.
    EXPECT_TRUE(waitUntil([&] { return before.isNull(); })) << "the old source is released";
}

TEST(ItemsView, GridsFollowTheWidthAndTheWindowShape) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const struct {
        QSize window;
        const char* kind;
        ViewMode mode;
        int columns;
        double tileWidth, rowOrPicture;
    } cases[] = {
        // A 1280-wide window leaves 704 to the grid.
        {{1280, 720}, "movie", ViewMode::LargeTiles, 5, 124.8, 187.2},
        {{1280, 720}, "live", ViewMode::SmallTiles, 5, 124.8, 92},
        {{1280, 720}, "live", ViewMode::LargeTiles, 6, (672 - 5 * 12) / 6.0, (672 - 5 * 12) / 6.0},
        // Narrow portrait windows keep the minimum number of columns.
        {{360, 800}, "movie", ViewMode::LargeTiles, 2, (328 - 12) / 2.0, 1.5 * (328 - 12) / 2.0},
        {{360, 800}, "movie", ViewMode::SmallTiles, 4, (328 - 3 * 8) / 4.0, 1.5 * (328 - 3 * 8) / 4.0},
    };
    for (const auto& c : cases) {
        // Size and view mode are set before the tab is opened, so the items view lays out for
        // both.
        t.ui.resize(c.window);
        t.ui.services->settings()->setViewMode(c.mode);
        QQuickItem* screen = t.open(QString::fromLatin1(c.kind));
        QQuickItem* items = t.items(screen, screen->property("currentPage").toInt());
        ASSERT_NE(items, nullptr);
        EXPECT_EQ(items->property("columns").toInt(), c.columns) << c.kind << " at " << c.window.width();
        EXPECT_NEAR(items->property("tileWidth").toDouble(), c.tileWidth, 0.01) << c.window.width();
        EXPECT_NEAR(items->property("pictureHeight").toDouble(), c.rowOrPicture, 0.01) << c.window.width();
        // The grid shows exactly that many tiles in a row, all inside it.
        auto* grid = items->property("contentView").value<QQuickItem*>();
        ASSERT_NE(grid, nullptr);
        QQuickItem* last = nullptr;
        QQuickItem* next = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // Tile `columns − 1` must end the first row and tile `columns` must open the second;
            // both have to exist before positions are compared.
            last = Ui::find(items, QStringLiteral("tile%1").arg(c.columns - 1));
            next = Ui::find(items, QStringLiteral("tile%1").arg(c.columns));
            return last && next;
        }));
        const QPointF lastAt = last->mapToItem(grid, QPointF(0, 0));
        // The last tile of the first row must fit inside the grid's width. A miscounted column
        // would push it past the edge.
        EXPECT_LE(lastAt.x() + last->width(), grid->width()) << c.kind << " at " << c.window.width();
        EXPECT_GT(next->mapToItem(grid, QPointF(0, 0)).y(), lastAt.y()) << "the next entry starts a row";
    }
}

TEST(ItemsView, ListNumbersChannelsByNumberOrPositionAndFilmsNot) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.ui.services->settings()->setViewMode(ViewMode::List);
    // Nachrichten is page 1 on the live tab, hence `items(screen, 1)` below.
    t.ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Nachrichten"));
    QQuickItem* screen = t.reopen(QStringLiteral("live"));
    QQuickItem* items = t.items(screen, 1);
    ASSERT_NE(items, nullptr);
    // The lambda captures `items` by reference, so after `items` is reassigned below it reads rows
    // from the films' view.
    auto number = [&](int index) {
        QQuickItem* row = nullptr;
        waitUntil([&] {
            row = Ui::find(items, QStringLiteral("row%1").arg(index));
            return row && row->property("present").toBool();
        });
        return row ? row->property("number").toString() : QStringLiteral("<none>");
    };
    // Row 5's channel carries its own number, 105. Row 7 has none and shows its 1-based position:
    // index 7 → "8".
    EXPECT_EQ(number(5), QStringLiteral("105"));
    EXPECT_EQ(number(7), QStringLiteral("8")) << "a channel without number shows its position";
    // Every row has the same extent: 1.3 × 14 + 14 + 3.
    EXPECT_NEAR(Ui::find(items, QStringLiteral("row3"))->height(), 35.2, 0.01);

    screen = t.open(QStringLiteral("movie"));
    items = t.items(screen, 0);
    EXPECT_EQ(number(0), QString()) << "films are not numbered";
}

TEST(ItemsView, ScrollingFarRequestsThatPageOnce) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Nachrichten"));
    QQuickItem* screen = t.reopen(QStringLiteral("live"));
    QQuickItem* items = t.items(screen, 1);
    ASSERT_NE(items, nullptr);
    auto* source = qobject_cast<PagedItems*>(t.source(items));
    ASSERT_NE(source, nullptr);
    // The Nachrichten category holds 300 channels, and at first only page 0 is cached.
    ASSERT_EQ(source->countOrUnknown(), 300);
    EXPECT_TRUE(waitUntil([&] { return source->cachedPages() == QList<int>({0}); }));

    // Each page that arrives is reported by `dataChanged`, starting at its first row. The test
    // takes row 240 as the start of page 2, the page that holds entry 250.
    QSignalSpy arrivals(source, &QAbstractItemModel::dataChanged);
    QMetaObject::invokeMethod(items, "focusIndex", Q_ARG(QVariant, 250));
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tile = Ui::find(items, QStringLiteral("tile250"))) != nullptr; }));
    // The request may already have finished by the time the tile exists, so either loading or
    // cached counts.
    EXPECT_TRUE(source->isLoading(2) || source->cachedPages().contains(2));
    EXPECT_TRUE(waitUntil([&] { return tile->property("present").toBool(); }));
    EXPECT_EQ(tile->property("label").toString(), QStringLiteral("Kanal 250"));
    // The extra wait lets any repeated request for page 2 arrive before the arrivals are counted.
    t.ui.settle(200);
    int page2 = 0;
    for (const auto& arrival : arrivals)
        page2 += arrival.at(0).value<QModelIndex>().row() == 240 ? 1 : 0;
    EXPECT_EQ(page2, 1) << "page 2 was asked for once";
}

TEST(ItemsView, ArrowsWalkTheGridRowByRowAndLeaveItAtItsEdges) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.ui.resize({1280, 720});
    t.ui.services->settings()->setViewMode(ViewMode::LargeTiles);
    // "Verschwunden" is no category of this store, so the tab falls back to page 0, which holds
    // all 308 channels.
    t.ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Verschwunden"));
    QQuickItem* screen = t.reopen(QStringLiteral("live"));
    QQuickItem* items = t.items(screen, 0);
    ASSERT_NE(items, nullptr);
    // All 308 channels in rows of 6: the last row holds 306 and 307.
    ASSERT_EQ(items->property("columns").toInt(), 6);
    ASSERT_EQ(items->property("count").toInt(), 308);
    const auto focusedTile = [&] { return t.ui.focusedName(); };
    const auto at = [&](int position) {
        // `focusIndex` moves the focus to an entry, and the wait lets the grid scroll to it. No
        // assertion is made here; the checks after each key press catch a miss.
        QMetaObject::invokeMethod(items, "focusIndex", Q_ARG(QVariant, position));
        waitUntil([&] { return focusedTile() == QStringLiteral("tile%1").arg(position); });
    };

    at(0);
    const struct {
        Qt::Key key;
        const char* expected;
    } walk[] = {
        {Qt::Key_Right, "tile1"}, {Qt::Key_Down, "tile7"}, {Qt::Key_Down, "tile13"},
        {Qt::Key_Left, "tile12"}, {Qt::Key_Up, "tile6"},   {Qt::Key_Right, "tile7"},
    };
    for (const auto& step : walk) {
        t.ui.key(step.key);
        EXPECT_EQ(focusedTile(), QString::fromLatin1(step.expected)) << "after key " << step.key;
    }

    // Down from the row before the short last row lands on its last entry.
    at(304);
    // Row 304 … 305 has no full row below. 304 + 6 = 310 does not exist, so Down lands on the last
    // entry, 307.
    t.ui.key(Qt::Key_Down);
    EXPECT_EQ(focusedTile(), QStringLiteral("tile307"));
    at(5);
    t.ui.key(Qt::Key_Right);
    // Tile 5 ends the first row, so Right leaves the grid for some item outside it, not tile 6.
    EXPECT_FALSE(focusedTile().startsWith(QStringLiteral("tile")))
        << "the grid's right edge hands on: " << focusedTile().toStdString();

    // Far down and back: the rows are reused, and the focus stays on the entry, not on the row.
    at(200);
    t.ui.key(Qt::Key_Right);
    // After the far jump to 200 the delegates are reused rows. Right must reach entry 201, proving
    // the focus follows the entry index and not a recycled row item.
    EXPECT_EQ(focusedTile(), QStringLiteral("tile201"));
    at(0);
    t.ui.key(Qt::Key_Up);
    EXPECT_FALSE(focusedTile().startsWith(QStringLiteral("tile"))) << "the top row hands the focus up";
}

// Page keys go a page of rows in the same column, Home and End to the first and the last entry.
TEST(ItemsView, PageKeysHomeAndEndMoveThroughTheGrid) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.ui.resize({1280, 720});
    t.ui.services->settings()->setViewMode(ViewMode::LargeTiles);
    QQuickItem* screen = t.reopen(QStringLiteral("live"));
    QQuickItem* items = t.items(screen, 0);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->property("columns").toInt(), 6);
    ASSERT_EQ(items->property("count").toInt(), 308);
    QMetaObject::invokeMethod(items, "focusIndex", Q_ARG(QVariant, 1));
    ASSERT_TRUE(waitUntil([&] { return t.ui.focusedName() == QStringLiteral("tile1"); }));
    auto* grid = items->property("contentView").value<QQuickItem*>();
    // Rows per page come from TvFocus with the row pitch, which is row height plus grid spacing.
    // The expectations below are expressed in that many rows.
    const int rows = TvFocus::rowsPerPage(grid, items->property("rowHeight").toDouble() +
                                                    grid->property("spacing").toDouble());
    ASSERT_GE(rows, 1);
    const struct {
        Qt::Key key;
        int entry;
    } presses[] = {
        {Qt::Key_PageDown, 1 + 6 * rows},
        {Qt::Key_PageDown, 1 + 12 * rows},
        {Qt::Key_PageUp, 1 + 6 * rows},
        {Qt::Key_End, 307},
        {Qt::Key_PageDown, 307},
        {Qt::Key_Home, 0},
        {Qt::Key_PageUp, 0},
    };
    for (const auto& press : presses) {
        t.ui.key(press.key);
        EXPECT_EQ(t.ui.focusedName(), QStringLiteral("tile%1").arg(press.entry)) << "after key " << press.key;
    }
}

TEST(CatalogView, ActivationPlaysEachKindItsWay) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    PlayRequests* plays = t.ui.services->plays();
    Playback* playback = t.ui.services->playback();
    // `finished` counts completed play requests, and `startPositionAsked` fires when a resume
    // point makes the user choose where to start.
    QSignalSpy finished(plays, &PlayRequests::finished);
    QSignalSpy asked(plays, &PlayRequests::startPositionAsked);

    // Live: plays at once with its list, so zapping walks the category in its order.
    t.ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Nachrichten"));
    QQuickItem* items = t.items(t.reopen(QStringLiteral("live")), 1);
    ASSERT_NE(items, nullptr);
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tile = Ui::find(items, QStringLiteral("tile3"));
        return tile && tile->property("present").toBool();
    }));
    t.ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(playback->kindName(), QStringLiteral("live"));
    EXPECT_EQ(playback->title(), QStringLiteral("Kanal 003"));
    ASSERT_TRUE(playback->live().has_value());
    // The live playback carries its category, index and count. The category id is the one
    // BrowseCatalog stored for live/Nachrichten, with 300 channels, and the tile's index is 3.
    EXPECT_EQ(playback->live()->categoryId, t.catalog.categories.value(QStringLiteral("live/Nachrichten")));
    EXPECT_EQ(playback->live()->index, 3);
    EXPECT_EQ(playback->live()->count, 300);
    EXPECT_FALSE(playback->live()->favorites);

    // A film with a resumable position asks where to start.
    t.saveProgress(QStringLiteral("Action Film 1"), 300000, 1000000);
    t.ui.services->settings()->setLastCategory(MediaKind::movie, QStringLiteral("Action"));
    QQuickItem* screen = t.open(QStringLiteral("movie"));
    ASSERT_EQ(t.currentLabel(screen), QStringLiteral("Action"));
    items = t.items(screen, 2);
    ASSERT_TRUE(waitUntil([&] {
        tile = Ui::find(items, QStringLiteral("tile0"));
        return tile && tile->property("present").toBool();
    }));
    t.ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    // The second argument of the question is the saved start position in ms.
    EXPECT_EQ(asked.first().at(1).toDouble(), 300000);
    t.ui.key(Qt::Key_Escape); // dismissed: nothing new plays
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 2; }));
    // Dismissing the question finishes the request without starting anything, so the live channel
    // keeps playing.
    EXPECT_EQ(playback->kindName(), QStringLiteral("live"));

    // A series without its own stream opens its detail over the kept pages; back returns to them.
    t.ui.services->settings()->setLastCategory(MediaKind::series, QStringLiteral("Krimi"));
    screen = t.open(QStringLiteral("series"));
    // The index of Krimi is read from the screen because the series page labels are not checked
    // here.
    const int krimi = screen->property("currentPage").toInt();
    // A QPointer shows whether the items view was deleted while the detail covered it.
    QPointer<QQuickItem> seriesItems = t.items(screen, krimi);
    ASSERT_TRUE(waitUntil([&] {
        tile = Ui::find(seriesItems, QStringLiteral("tile0"));
        return tile && tile->property("present").toBool();
    }));
    t.ui.click(tile);
    ASSERT_NE(t.ui.item("seriesDetail"), nullptr);
    EXPECT_FALSE(seriesItems->isVisible());
    // The detail opened for the series named "Ermittler", the first tile of Krimi.
    EXPECT_EQ(screen->property("openSeries").toMap().value(QStringLiteral("name")).toString(),
              QStringLiteral("Ermittler"));
    t.ui.key(Qt::Key_Escape);
    EXPECT_EQ(t.ui.item("seriesDetail"), nullptr);
    ASSERT_FALSE(seriesItems.isNull()) << "the pages stay alive behind the detail";
    EXPECT_TRUE(seriesItems->isVisible());
    // Only the live play and the dismissed film request have finished so far.
    EXPECT_EQ(finished.count(), 2) << "opening the detail plays nothing";

    // A series with its own stream plays like a film.
    tile = Ui::find(seriesItems, QStringLiteral("tile1"));
    t.ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 3; }));
    EXPECT_EQ(playback->title(), QStringLiteral("Stadtserie"));
    EXPECT_EQ(t.ui.item("seriesDetail"), nullptr);

    // On the continue page a series resumes instead of opening its detail.
    t.saveProgress(QStringLiteral("Ermittler"), 400000);
    screen = t.reopen(QStringLiteral("series"));
    ASSERT_EQ(t.labels(screen).first(), QStringLiteral("Weiterschauen"));
    t.ui.click(Ui::find(screen, QStringLiteral("chip0")));
    items = t.items(screen, 0);
    ASSERT_TRUE(waitUntil([&] {
        tile = Ui::find(items, QStringLiteral("tile0"));
        return tile && tile->property("present").toBool();
    }));
    t.ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 4; }));
    EXPECT_EQ(t.ui.item("seriesDetail"), nullptr);
}

TEST(CatalogView, DemoCatalogShowsInEveryTab) {
    // Plain `Ui`, without BrowseCatalog, so each tab shows only what the store holds at startup.
    Ui ui;
    ASSERT_NE(ui.window, nullptr);
    // The first tile of the tab just opened, once its entry is there.
    const auto firstTile = [&](const char* nav) {
        ui.click(ui.item(nav));
        QQuickItem* tile = nullptr;
        const bool shown = waitUntil([&] {
            QQuickItem* screen = ui.item("tabContent");
            // The tab content may not exist yet while the tab switch is running, so a null screen
            // just means another poll.
            tile = screen ? Ui::find(screen, QStringLiteral("tile0")) : nullptr;
            return tile && tile->isVisible() && tile->property("present").toBool();
        });
        return shown ? tile : nullptr;
    };
    for (const char* nav : {"nav-live", "nav-movies", "nav-series"})
        EXPECT_NE(firstTile(nav), nullptr) << nav;
    QQuickItem* tile = firstTile("nav-live");
    ASSERT_NE(tile, nullptr);
    // One chip fits its row: no arrow offers to scroll it (the row's margins count), also after
    // the window grew or shrank.
    QQuickItem* arrows = Ui::find(ui.item("tabContent"), QStringLiteral("chipArrows"));
    ASSERT_NE(arrows, nullptr);
    // The window grows and shrinks back, and after each size the single chip must not offer
    // scrolling either way. The longer settle leaves room for the re-layout.
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080), QSize(1280, 720)}) {
        ui.resize(size);
        ui.settle(300);
        EXPECT_FALSE(arrows->property("canForward").toBool()) << size.width();
        EXPECT_FALSE(arrows->property("canBack").toBool()) << size.width();
    }
    // The resize laid out the grid again, so the tile is fetched anew instead of clicking a
    // possibly reused or moved item.
    tile = firstTile("nav-live"); // the grid has laid out its rows anew
    ASSERT_NE(tile, nullptr);
    QSignalSpy hints(ui.services->plays(), &PlayRequests::hintRequested);
    ui.click(tile);
    ASSERT_TRUE(waitUntil([&] { return hints.count() == 1; }));
    // Activating an entry without a video sends a hint instead of playing.
    EXPECT_EQ(hints.first().at(0).toString(),
              QStringLiteral("Zu diesem Beispiel-Eintrag gibt es kein Video. Lade eine echte Playlist."));
}

// A provider's name is shown as the characters it has: markup in it neither styles the text nor
// loads a picture from the address it names, in tiles and in list rows alike.
TEST(ItemsView, NamesFromTheProviderAreShownAsTyped) {
    CatalogUi t;
    ASSERT_NE(t.ui.window, nullptr);
    // The name holds an image tag with a size of 300 × 300 and bold markup; it is used as the text
    // to look for below.
    const QString hostile =
        QStringLiteral(R"(<img src="file:///etc/koru42-none.png" width="300" height="300"><b>Film</b>)");
    await(t.ui.services->store()->run([hostile](SqlConnection& c) {
        // This changes the stored name of "Action Film 1" only; the view sees it once the tab is
        // reopened for a new revision.
        auto stmt = c.prepare("UPDATE media_items SET name = ?1 WHERE name = 'Action Film 1'");
        stmt.bindAll(hostile);
        stmt.step();
    }));
    const struct {
        ViewMode mode;
        const char* first;
    } modes[] = {{ViewMode::LargeTiles, "tile0"}, {ViewMode::List, "row0"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.first);
        t.ui.services->settings()->setViewMode(m.mode);
        // Opening and then reopening makes the screen rebuild for a new revision, so it shows the
        // renamed entry.
        t.open(QStringLiteral("movie"));
        QQuickItem* screen = t.reopen(QStringLiteral("movie"));
        QQuickItem* items = t.items(screen, screen->property("currentPage").toInt());
        ASSERT_NE(items, nullptr);
        QQuickItem* entry = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            entry = Ui::find(items, QString::fromLatin1(m.first));
            return entry && entry->property("present").toBool();
        }));
        int shown = 0;
        // `findChildren` walks the whole object tree below the entry, including hidden texts,
        // unlike `Ui::find`.
        const auto texts = entry->findChildren<QQuickItem*>();
        for (QQuickItem* text : texts) {
            // Only text items that still contain "<img" literally are checked. A text that parsed
            // the tag would no longer show it and would not be counted, and the final check would
            // then fail.
            if (!text->inherits("QQuickText") || !text->property("text").toString().contains(u"<img"))
                continue;
            ++shown;
            EXPECT_EQ(text->property("text").toString(), hostile);
            // Markup taken as such would make room for the 300 px picture.
            EXPECT_LT(text->implicitHeight(), 250) << text->implicitHeight();
        }
        EXPECT_GE(shown, 1) << "the name is shown";
    }
}
