// The screens that hide and order categories and channels, in the real window over a real store:
// the new-entry badge, filtering with "Alle aus", the sort cycle, moves by the position dialog and by
// dragging as the store keeps them, the back key in order mode, the catalog reload on leaving, and
// hiding and ordering per channel page.
#include "BrowseFixture.h"

#include "CatalogStore.h"
#include "Curation.h"
#include "CurationList.h"
#include "CurationStore.h"
#include "Locks.h"
#include "ParentalPin.h"

#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// Returns the id of the first row the query yields, or 0 when the playlists table is empty.
qint64 playlistId(SqlConnection& c) {
    auto stmt = c.prepare("SELECT id FROM playlists");
    return stmt.step() ? stmt.int64(0) : 0;
}

// Test harness for the curation screens. It holds a real window (`ui`) and a browse catalog built
// into its store. Helpers write rows and read hidden or ordered state through `db()` with awaited
// calls. Other helpers drive the QML screens through object names, properties and `invokeMethod`,
// settling the event loop where delegates must first be created.
struct CurationUi {
    Ui ui;
    BrowseCatalog catalog;

    // The catalog is built in the constructor, so each test starts from the same store contents.
    // Screens opened later read these contents.
    explicit CurationUi(QSize size = QSize(1280, 720)) : ui(size) { catalog.build(ui); }

    Store* db() { return ui.services->store(); }

    // Adds live categories (with one channel each) that the provider brings with the next import.
    void addLiveCategories(const QStringList& names) {
        // All categories and their channels go in one transaction. Categories get sortIndex 100 +
        // i, which places them after the catalog's own categories in provider order. Each channel
        // is named after its category plus " Kanal", with sortIndex 1000 + id.
        await(db()->transaction([names](SqlConnection& c) {
            const qint64 playlist = playlistId(c);
            for (int i = 0; i < names.size(); ++i) {
                const QString& name = names.at(i);
                const qint64 id = ops::insertRow(
                    c, "categories",
                    CategoriesCompanion{
                        .playlistId = playlist, .kind = MediaKind::live, .name = name, .sortIndex = 100 + i}
                        .columns());
                MediaItemsCompanion row;
                row.playlistId = playlist;
                row.categoryId = id;
                row.kind = MediaKind::live;
                row.name = name + QStringLiteral(" Kanal");
                row.nameNormalized = (name + QStringLiteral(" Kanal")).toLower();
                row.streamUrl = BrowseCatalog::stream(QStringLiteral("new"), int(id));
                row.sortIndex = 1000 + id;
                ops::insertRow(c, "media_items", row.columns());
            }
            // Item keys are filled once after all inserts, so the new channels get keys like the
            // rest.
            ops::fillItemKeys(c);
        }));
    }
    // As after a re-import: whatever was not there before is hidden and flagged new.
    void reimport(const std::function<void()>& providerAdds) {
        // Everything present is marked seen first, so only what `providerAdds` inserts counts as
        // new when `hideNewFromProvider` runs. With the two calls the other way round, nothing
        // added here would be hidden or flagged.
        await(db()->markAllSeen());
        providerAdds();
        await(db()->curation().hideNewFromProvider());
    }

    // Maps each hidden category's name to a flag. Tests expect true for a category hidden because
    // it came new from the provider, and false for one the user hid, for example by "Alle aus".
    QHash<QString, bool> hiddenCategories(MediaKind kind) {
        return await(db()->run([kind](SqlConnection& c) { return ops::hiddenCategories(c, kind); }));
    }
    QHash<QString, bool> hiddenChannels() {
        return await(db()->run([](SqlConnection& c) { return ops::hiddenChannels(c); }));
    }
    // With nullopt the names come in the order of the "Alle" page. With a category id they come in
    // that category's own order, which is kept separately.
    QStringList channelNames(std::optional<qint64> categoryId) {
        QStringList names;
        for (const MediaItem& item : await(db()->curation().channelsForEditing(categoryId)))
            names << item.name;
        return names;
    }

    // The type name is spliced into a QML snippet that fills the window. EXPECT rather than ASSERT
    // lets the caller go on and handle a null return.
    QQuickItem* open(const char* type) {
        QQuickItem* view =
            ui.add(QByteArray(type) + " { objectName: \"curationView\"; anchors.fill: parent }");
        EXPECT_NE(view, nullptr);
        return view;
    }
    // The CurationPage of page `index` once its list has loaded.
    QQuickItem* page(QQuickItem* view, int index) {
        QQuickItem* found = nullptr;
        waitUntil([&] {
            QVariant result;
            QMetaObject::invokeMethod(view, "page", Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, index));
            found = result.value<QQuickItem*>();
            return found && list_(found) && list_(found)->loaded();
        });
        EXPECT_NE(found, nullptr) << "page " << index;
        return found;
    }
    static CurationList* list_(QQuickItem* page) { return page->property("list").value<CurationList*>(); }
    // The names the page lists, top to bottom.
    static QStringList rowNames(QQuickItem* page) {
        CurationList* list = list_(page);
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->nameAt(i);
        return names;
    }
    // The row showing `name` (switch or order mode), scrolled into view.
    QQuickItem* row(QQuickItem* page, const QString& name) {
        CurationList* list = list_(page);
        const int index = rowNames(page).indexOf(name);
        EXPECT_GE(index, 0) << name.toStdString();
        auto* rows = page->property("rowsView").value<QQuickItem*>();
        QMetaObject::invokeMethod(rows, "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 4 /* Contain */));
        ui.settle(20);
        const QString prefix = list->orderMode() ? QStringLiteral("orderRow") : QStringLiteral("switchRow");
        QQuickItem* found = Ui::find(rows, prefix + QString::number(index));
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Setting the field's text property directly stands in for typing. The short settle lets the
    // filter reach the list.
    void filter(QQuickItem* page, const QString& text) {
        Ui::find(page, QStringLiteral("filterField"))->setProperty("text", text);
        ui.settle(20);
    }
    // Opens the position dialog from the row's `place` control, enters a position and confirms.
    // Positions behave as in the tests: "0" gives the first place, "2" gives index 1, "99" gives
    // the last place.
    void dialogMove(QQuickItem* page, const QString& name, const QString& position) {
        ui.click(Ui::find(row(page, name), QStringLiteral("place")));
        auto* dialog = page->property("positionDialog").value<QObject*>();
        EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        ui.item("positionField")->setProperty("text", position);
        ui.click(ui.item("positionMove"));
        EXPECT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }
    // The count line is a text object exposed as the view's `count` property, read as "5 von 6
    // sichtbar" and so on.
    QString countLine(QQuickItem* view) {
        return view->property("count").value<QObject*>()->property("text").toString();
    }
    // Saves what the window shows when KORU42_SCREENSHOT_DIR is set, for a look by eye.
    void shoot(const QString& name) {
        const QString folder = qEnvironmentVariable("KORU42_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        ui.settle(400);
        ui.window->grabWindow().save(QStringLiteral("%1/%2-%3x%4.png")
                                         .arg(folder, name)
                                         .arg(ui.window->width())
                                         .arg(ui.window->height()));
    }
};

const QString kSport = QStringLiteral("Sport");

} // namespace

TEST(HiddenCategoriesView, NewCategoryShowsItsBadgeUntilSwitchedOn) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.reimport([&] { t.addLiveCategories({QStringLiteral("Neu im Angebot")}); });
    // The single new category is hidden with the new flag set, which the badge below reflects.
    ASSERT_EQ(t.hiddenCategories(MediaKind::live), (QHash<QString, bool>{{"Neu im Angebot", true}}));

    QQuickItem* view = t.open("HiddenCategoriesView");
    QQuickItem* page = t.page(view, 0);
    ASSERT_NE(page, nullptr);
    // The new category comes last because its sortIndex of 100 places it after the catalog's own
    // five.
    EXPECT_EQ(t.rowNames(page),
              QStringList({"Nachrichten", "Sport", "Kino", "Doku", "Musik", "Neu im Angebot"}));
    // Five of the six categories are visible, because the new one is hidden.
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("5 von 6 sichtbar"); }))
        << t.countLine(view).toStdString();

    QQuickItem* row = t.row(page, QStringLiteral("Neu im Angebot"));
    EXPECT_TRUE(waitUntil([&] { return Ui::find(row, QStringLiteral("newBadge")) != nullptr; }));
    EXPECT_EQ(row->property("label").toString(), QStringLiteral("Neu im Angebot ausgeblendet"));
    EXPECT_FALSE(Ui::find(row, QStringLiteral("switch"))->property("on").toBool());

    // By remote: from the filter field down to the row, OK switches it on.
    t.filter(page, QStringLiteral("neu"));
    // Focus is put in the filter field first, so that Down moves to the one filtered row, just as
    // a remote would.
    QMetaObject::invokeMethod(Ui::find(page, QStringLiteral("filterField")), "forceInputFocus");
    t.ui.key(Qt::Key_Down);
    row = t.row(page, QStringLiteral("Neu im Angebot"));
    EXPECT_TRUE(row->hasActiveFocus()) << t.ui.focusedName().toStdString();
    t.ui.key(Qt::Key_Return);
    // Switching the category on removes its entry from the hidden set completely, new flag
    // included, so the badge goes with it.
    EXPECT_TRUE(waitUntil([&] { return t.hiddenCategories(MediaKind::live).isEmpty(); }));
    EXPECT_TRUE(waitUntil([&] { return Ui::find(row, QStringLiteral("newBadge")) == nullptr; }));
    EXPECT_EQ(row->property("label").toString(), QStringLiteral("Neu im Angebot sichtbar"));
    EXPECT_TRUE(Ui::find(row, QStringLiteral("switch"))->property("on").toBool());
    // With the filter "neu" only one row is listed, so the count line counts listed rows: 1 of 1.
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("1 von 1 sichtbar"); }));
}

TEST(HiddenCategoriesView, FilterSortAndAllOffWorkOnTheListedNamesOnly) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.addLiveCategories(
        {QStringLiteral("TR: Sport HD"), QStringLiteral("TR: Sport"), QStringLiteral("kino hd")});
    QQuickItem* view = t.open("HiddenCategoriesView");
    QQuickItem* page = t.page(view, 0);
    ASSERT_NE(page, nullptr);

    // Filter words match in any order: both "hd" and "tr:" must occur, so only "TR: Sport HD"
    // remains.
    t.filter(page, QStringLiteral("hd tr:"));
    EXPECT_EQ(t.rowNames(page), QStringList({"TR: Sport HD"}));
    // Surrounding spaces are ignored and matching ignores case, so " HD " also finds "kino hd".
    t.filter(page, QStringLiteral("  HD "));
    EXPECT_EQ(t.rowNames(page), QStringList({"TR: Sport HD", "kino hd"}));
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("2 von 2 sichtbar"); }));

    // The sort button cycles A–Z, Z–A and back to the provider's order.
    QQuickItem* sort = Ui::find(page, QStringLiteral("sortButton"));
    // The three presses make one full cycle of the sort button. The third gives an empty short
    // text and provider order, which here is insertion order.
    const struct {
        const char* shortText;
        const char* tooltip;
        QStringList names;
    } presses[] = {
        {"A–Z", "Sortierung: A bis Z", {"kino hd", "TR: Sport HD"}},
        {"Z–A", "Sortierung: Z bis A", {"TR: Sport HD", "kino hd"}},
        {"", "Sortierung: Wie beim Anbieter", {"TR: Sport HD", "kino hd"}},
    };
    for (const auto& press : presses) {
        t.ui.click(sort);
        EXPECT_EQ(sort->property("shortText").toString(), QString::fromUtf8(press.shortText));
        EXPECT_EQ(sort->property("tooltip").toString(), QString::fromUtf8(press.tooltip));
        EXPECT_EQ(t.rowNames(page), press.names) << press.tooltip;
    }
    // After the cycle is back at provider order, the button no longer shows as selected.
    EXPECT_FALSE(sort->property("selected").toBool());

    // "Alle aus" acts only on the two listed rows. They are hidden with the flag false, unlike
    // provider-new entries.
    t.ui.click(Ui::find(page, QStringLiteral("allOffButton")));
    EXPECT_TRUE(waitUntil([&] { return t.hiddenCategories(MediaKind::live).size() == 2; }));
    EXPECT_EQ(t.hiddenCategories(MediaKind::live),
              (QHash<QString, bool>{{"TR: Sport HD", false}, {"kino hd", false}}));
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("0 von 2 sichtbar"); }));

    // The clear button empties the filter: every name again, the other ones still shown.
    t.ui.click(Ui::find(page, QStringLiteral("clearButton")));
    // Eight categories now: the catalog's five plus the three added. Two of them are hidden, so 6
    // are visible.
    EXPECT_EQ(t.rowNames(page).size(), 8);
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("6 von 8 sichtbar"); }));
    t.ui.click(Ui::find(page, QStringLiteral("allOnButton")));
    EXPECT_TRUE(waitUntil([&] { return t.hiddenCategories(MediaKind::live).isEmpty(); }));
    // This filter is set on the live page and must still be there after returning from the films
    // page.
    t.filter(page, QStringLiteral("sport"));

    // The other kinds have their own pages and counts.
    t.ui.click(t.ui.item("kindButton1"));
    EXPECT_EQ(view->property("currentPage").toInt(), 1);
    QQuickItem* films = t.page(view, 1);
    ASSERT_NE(films, nullptr);
    EXPECT_EQ(t.rowNames(films), QStringList({"Action", "Drama", "Komödie"}));
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("3 von 3 sichtbar"); }));
    EXPECT_EQ(Ui::find(films, QStringLiteral("filterField"))->property("text").toString(), QString());
    t.ui.click(t.ui.item("kindButton0"));
    EXPECT_EQ(Ui::find(page, QStringLiteral("filterField"))->property("text").toString(),
              QStringLiteral("sport"))
        << "the live page kept its own filter";
    // "sport" matches the catalog's "Sport" and both added "TR:" entries, shown in provider order.
    EXPECT_EQ(t.rowNames(page), QStringList({"Sport", "TR: Sport HD", "TR: Sport"}));
}

TEST(HiddenCategoriesView, OrderModeMovesByPositionAndDragAndKeepsTheOrder) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenCategoriesView");
    // The spy is attached before any key is sent, so that a close caused by the first Back would
    // be seen.
    QSignalSpy closed(view, SIGNAL(closeRequested()));
    QQuickItem* page = t.page(view, 0);
    ASSERT_NE(page, nullptr);
    t.ui.click(t.ui.item("orderModeButton"));
    ASSERT_TRUE(view->property("orderMode").toBool());
    EXPECT_FALSE(view->property("pagesView").value<QQuickItem*>()->property("interactive").toBool())
        << "no swiping while ordering";
    // Order mode builds its own rows view, so the test waits for it before moving anything.
    ASSERT_TRUE(waitUntil([&] { return page->property("rowsView").value<QQuickItem*>() != nullptr; }));

    const struct {
        const char* name;
        const char* position;
        QStringList expected;
    } moves[] = {
        {"Doku", "0", {"Doku", "Nachrichten", "Sport", "Kino", "Musik"}},         // 0: the first place
        {"Nachrichten", "99", {"Doku", "Sport", "Kino", "Musik", "Nachrichten"}}, // too large: the last
        {"Musik", "2", {"Doku", "Musik", "Sport", "Kino", "Nachrichten"}},
    };
    // Each move is checked three ways. The list shows the new order at once, the focus returns to
    // the moved row's `place` control, and the store holds the same order once the asynchronous
    // write lands.
    for (const auto& move : moves) {
        t.dialogMove(page, QString::fromLatin1(move.name), QString::fromLatin1(move.position));
        EXPECT_EQ(t.rowNames(page), move.expected) << "shown at once for " << move.name;
        // The moved entry's position control has the focus again, so the remote goes on from there.
        const QString movedPlace =
            QStringLiteral("orderRow%1").arg(move.expected.indexOf(QLatin1String(move.name)));
        // The moved row's new index comes from the expected list, for example Doku at index 0
        // gives `orderRow0`. That row's `place` child must be the focused item.
        EXPECT_TRUE(waitUntil([&] {
            QQuickItem* focused = t.ui.focused();
            return focused && focused->objectName() == u"place" && focused->parentItem() &&
                   Ui::find(t.ui.window->contentItem(), movedPlace) &&
                   Ui::find(Ui::find(t.ui.window->contentItem(), movedPlace), QStringLiteral("place")) ==
                       focused;
        })) << "focus after moving "
            << move.name;
        EXPECT_TRUE(waitUntil([&] {
            return await(t.db()->catalog().categoryOrder(MediaKind::live)) == move.expected;
        })) << "stored for "
            << move.name;
    }

    // Dragging the first row one place down swaps the two.
    QQuickItem* handle = Ui::find(t.row(page, QStringLiteral("Doku")), QStringLiteral("dragHandle"));
    ASSERT_NE(handle, nullptr);
    // Moving one pitch of 36 px down means one row, taken here as the row height. The move goes in
    // six steps of 6 px with 10 ms delays, so the drag is recognised as a drag.
    const int pitch = 36;
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    QTest::mousePress(t.ui.window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(t.ui.window, start + QPoint(0, step * pitch / 6), 10);
    QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, start + QPoint(0, pitch));
    // Doku was first, with Musik second after the dialog moves, so one row down swaps the two.
    const QStringList dragged = {"Musik", "Doku", "Sport", "Kino", "Nachrichten"};
    EXPECT_TRUE(waitUntil([&] { return t.rowNames(page) == dragged; }));
    EXPECT_TRUE(
        waitUntil([&] { return await(t.db()->catalog().allCategoryNames(MediaKind::live)) == dragged; }));

    // Back leaves order mode first (the switches show the new order), then closes.
    t.ui.key(Qt::Key_Escape);
    EXPECT_FALSE(view->property("orderMode").toBool());
    EXPECT_EQ(closed.count(), 0);
    EXPECT_EQ(t.rowNames(page), dragged);
    t.ui.key(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST(HiddenCategoriesView, LeavingReloadsTheCatalogOnlyAfterAChange) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    // Runs once without and once with a change. The revision counter must grow by exactly one, and
    // only in the second run.
    for (const bool change : {false, true}) {
        const int before = t.ui.services->revision()->value();
        QQuickItem* view = t.open("HiddenCategoriesView");
        QQuickItem* page = t.page(view, 0);
        ASSERT_NE(page, nullptr);
        t.filter(page, QStringLiteral("sport")); // looking is no change
        if (change) {
            // Clicking the Sport row toggles it to hidden. This is the change, unlike the
            // filtering above.
            t.ui.click(t.row(page, kSport));
            EXPECT_TRUE(waitUntil([&] { return t.hiddenCategories(MediaKind::live).contains(kSport); }));
        }
        EXPECT_EQ(t.ui.services->revision()->value(), before) << "nothing reloads while the screen is open";
        // Deleting the view counts as leaving the screen, and any reload happens then, after the
        // settle.
        delete view;
        t.ui.settle();
        EXPECT_EQ(t.ui.services->revision()->value(), before + (change ? 1 : 0)) << "change " << change;
    }
}

TEST(HiddenChannelsView, HidingIsPerChannelAndOrderPerPage) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenChannelsView");
    QQuickItem* all = t.page(view, 0);
    ASSERT_NE(all, nullptr);
    // The catalog holds 308 live channels, all listed and visible on the "Alle" page.
    EXPECT_EQ(t.rowNames(all).size(), 308);
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("308 von 308 sichtbar"); }));
    EXPECT_EQ(t.ui.item("categoryButton0")->property("text").toString(), QStringLiteral("Alle"));
    EXPECT_EQ(t.ui.item("categoryButton2")->property("text").toString(), kSport);

    // Hidden on "Alle", hidden on its category's page too; rows are numbered in the list shown.
    t.filter(all, QStringLiteral("sport 2"));
    QQuickItem* row = t.row(all, QStringLiteral("Sport 2"));
    // Row numbers count within the filtered list, so the only match is number 1.
    EXPECT_EQ(Ui::find(row, QStringLiteral("number"))->property("text").toString(), QStringLiteral("1"));
    t.ui.click(row);
    EXPECT_TRUE(waitUntil([&] { return t.hiddenChannels().size() == 1; }));
    // The hide done on "Alle" also shows on the Sport category page, because hiding is per channel
    // and not per page.
    t.ui.click(t.ui.item("categoryButton2"));
    QQuickItem* sport = t.page(view, 2);
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(t.rowNames(sport), QStringList({"Sport 1", "Sport 2"}));
    row = t.row(sport, QStringLiteral("Sport 2"));
    EXPECT_TRUE(waitUntil(
        [&] { return row->property("label").toString() == QStringLiteral("Sport 2 ausgeblendet"); }));
    EXPECT_TRUE(waitUntil([&] { return t.countLine(view) == QStringLiteral("1 von 2 sichtbar"); }));

    // Order mode builds the pages anew; a move on the category page keeps "Alle" as it was.
    const QStringList allBefore = t.channelNames(std::nullopt);
    t.ui.click(t.ui.item("orderModeButton"));
    QQuickItem* sportOrder = nullptr;
    // Order mode builds the pages anew, so the Sport page is fetched again until it reports order
    // mode.
    ASSERT_TRUE(waitUntil([&] {
        sportOrder = t.page(view, 2);
        return sportOrder && t.list_(sportOrder)->orderMode();
    }));
    // Position "1" is the first place, so Sport 2 goes before Sport 1 on this page only.
    t.dialogMove(sportOrder, QStringLiteral("Sport 2"), QStringLiteral("1"));
    EXPECT_EQ(t.rowNames(sportOrder), QStringList({"Sport 2", "Sport 1"}));
    const qint64 sportId = t.catalog.categories.value(QStringLiteral("live/Sport"));
    EXPECT_TRUE(waitUntil([&] { return t.channelNames(sportId) == QStringList({"Sport 2", "Sport 1"}); }));
    EXPECT_EQ(t.channelNames(std::nullopt), allBefore);
    // The view's `changed` flag is set by the move. Leaving the screen consults this flag.
    EXPECT_TRUE(view->property("changed").toBool());
}

TEST(HiddenChannelsView, NewChannelSwitchedOnAndOffIsHiddenWithoutItsFlag) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const qint64 sportId = t.catalog.categories.value(QStringLiteral("live/Sport"));
    // The channel added during the reimport is the only one hidden, and it is flagged new.
    t.reimport([&] {
        await(t.db()->transaction([sportId](SqlConnection& c) {
            MediaItemsCompanion row;
            row.playlistId = playlistId(c);
            row.categoryId = sportId;
            row.kind = MediaKind::live;
            row.name = QStringLiteral("Sport Neu");
            row.nameNormalized = QStringLiteral("sport neu");
            row.streamUrl = BrowseCatalog::stream(QStringLiteral("live"), 999);
            row.sortIndex = 999;
            ops::insertRow(c, "media_items", row.columns());
            ops::fillItemKeys(c);
        }));
    });
    ASSERT_EQ(t.hiddenChannels().size(), 1);
    const QString key = t.hiddenChannels().keys().first();
    EXPECT_TRUE(t.hiddenChannels().value(key));

    QQuickItem* view = t.open("HiddenChannelsView");
    t.ui.click(t.ui.item("categoryButton2"));
    QQuickItem* sport = t.page(view, 2);
    ASSERT_NE(sport, nullptr);
    QQuickItem* row = t.row(sport, QStringLiteral("Sport Neu"));
    EXPECT_TRUE(waitUntil([&] { return Ui::find(row, QStringLiteral("newBadge")) != nullptr; }));
    t.ui.click(row);
    // Switching the channel on removes it from the hidden set.
    EXPECT_TRUE(waitUntil([&] { return t.hiddenChannels().isEmpty(); }));
    t.ui.click(row);
    // Switching it off again hides it with the flag false. The provider-new flag is not restored,
    // so the badge stays gone.
    EXPECT_TRUE(waitUntil([&] { return t.hiddenChannels() == QHash<QString, bool>{{key, false}}; }));
    EXPECT_TRUE(waitUntil([&] { return Ui::find(row, QStringLiteral("newBadge")) == nullptr; }));
    EXPECT_FALSE(Ui::find(row, QStringLiteral("switch"))->property("on").toBool());
}

TEST(HiddenChannelsView, FarCategoryIsJumpedToAndNeighboursSlideIn) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenChannelsView");
    ASSERT_NE(t.page(view, 0), nullptr);
    auto* pages = view->property("pagesView").value<QQuickItem*>();
    auto* slide = view->property("pageSlide").value<QObject*>();
    const double width = pages->width();

    // Three places away: there at once, no page in between was built on the way.
    t.ui.click(t.ui.item("categoryButton3"));
    // A jump of three pages lands at once: no slide animation runs and the content sits exactly
    // three page widths from its origin.
    EXPECT_EQ(view->property("currentPage").toInt(), 3);
    EXPECT_FALSE(slide->property("running").toBool());
    EXPECT_DOUBLE_EQ(pages->property("contentX").toDouble() - pages->property("originX").toDouble(),
                     3 * width);
    // Page 1, passed on the way, was never built, so `page(1)` returns null.
    QVariant between;
    QMetaObject::invokeMethod(view, "page", Q_RETURN_ARG(QVariant, between), Q_ARG(QVariant, 1));
    EXPECT_EQ(between.value<QQuickItem*>(), nullptr);

    // The neighbour slides in.
    t.ui.click(t.ui.item("categoryButton4"));
    // A neighbour one page away is reached with the slide animation. The position is therefore
    // polled until it ends at four widths.
    EXPECT_TRUE(slide->property("running").toBool());
    EXPECT_TRUE(waitUntil([&] {
        return qFuzzyCompare(pages->property("contentX").toDouble() - pages->property("originX").toDouble(),
                             4 * width);
    }));
    // Back: order mode is left first, then the screen asks to close.
    QSignalSpy closed(view, SIGNAL(closeRequested()));
    // Order mode is switched on only to show that Back leaves it before asking to close.
    t.ui.click(t.ui.item("orderModeButton"));
    t.ui.key(Qt::Key_Escape);
    EXPECT_FALSE(view->property("orderMode").toBool());
    t.ui.key(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
}

TEST(HiddenChannelsView, PagesKeepTheirFilterAndSortWhenSwipedAwayAndBack) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenChannelsView");
    QQuickItem* all = t.page(view, 0);
    ASSERT_NE(all, nullptr);
    auto* pages = view->property("pagesView").value<QQuickItem*>();
    // Navigates through the view's `selectPage` and waits until neither the slide animation nor
    // the flick is moving, so the page under test is the settled current one.
    auto swipeTo = [&](int index) {
        QMetaObject::invokeMethod(view, "selectPage", Q_ARG(QVariant, index));
        EXPECT_TRUE(waitUntil([&] {
            return !view->property("pageSlide").value<QObject*>()->property("running").toBool() &&
                   !pages->property("moving").toBool();
        }));
        t.ui.settle();
    };
    // Two sort presses go from provider order to A–Z and then to Z–A.
    auto chooseFilterAndSort = [&](QQuickItem* page, const QString& filter) {
        t.filter(page, filter);
        t.ui.click(Ui::find(page, QStringLiteral("sortButton"))); // A–Z
        t.ui.click(Ui::find(page, QStringLiteral("sortButton"))); // Z–A
    };
    chooseFilterAndSort(all, QStringLiteral("sport"));
    const QStringList allRows = {"Sport 2", "Sport 1"};
    ASSERT_EQ(t.rowNames(all), allRows);

    // The neighbour is there before it slides in, its channels read: no spinner on the way.
    auto builtPage = [&](int index) {
        QVariant page;
        QMetaObject::invokeMethod(view, "page", Q_RETURN_ARG(QVariant, page), Q_ARG(QVariant, index));
        return page.value<QQuickItem*>();
    };
    // Page 1 is built and loaded while page 0 is still current, so sliding to it shows no spinner.
    EXPECT_TRUE(waitUntil([&] { return builtPage(1) && t.list_(builtPage(1))->loaded(); }));

    // To the neighbour and back: the same page, as it was left, without loading again.
    CurationList* allList = t.list_(all);
    // The spy catches any reload of the first page's list while swiping away and back.
    QSignalSpy reloaded(allList, &CurationList::loadedChanged);
    swipeTo(1);
    swipeTo(0);
    EXPECT_EQ(t.page(view, 0), all);
    EXPECT_EQ(reloaded.count(), 0);
    EXPECT_EQ(t.rowNames(all), allRows);
    EXPECT_EQ(Ui::find(all, QStringLiteral("filterField"))->property("text").toString(),
              QStringLiteral("sport"));

    // A page jumped far away from is built again, with the filter and sort it had.
    swipeTo(1);
    QQuickItem* news = t.page(view, 1);
    ASSERT_NE(news, nullptr);
    // "kanal 00" matches many channels on this page. The check below needs at least two, so that
    // Z–A order shows in the first and last names.
    chooseFilterAndSort(news, QStringLiteral("kanal 00"));
    const QStringList newsRows = t.rowNames(news);
    ASSERT_GT(newsRows.size(), 1);
    ASSERT_GT(newsRows.first(), newsRows.last()) << "Z–A";
    // The user goes on working on the next page, then far away.
    swipeTo(2);
    QQuickItem* sport = t.page(view, 2);
    ASSERT_NE(sport, nullptr);
    // Clicking the filter field on page 2 stands for working there before the jump to page 5,
    // which is far from page 1.
    t.ui.click(Ui::find(sport, QStringLiteral("filterField")));
    t.ui.click(t.ui.item("categoryButton5"));
    EXPECT_EQ(builtPage(1), nullptr) << "far pages are released";
    // Rebuilt page 1 must show the same rows, filter text and Z–A sort it had before it was
    // released.
    t.ui.click(t.ui.item("categoryButton1"));
    news = t.page(view, 1);
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(t.rowNames(news), newsRows);
    EXPECT_EQ(Ui::find(news, QStringLiteral("filterField"))->property("text").toString(),
              QStringLiteral("kanal 00"));
    EXPECT_EQ(Ui::find(news, QStringLiteral("sortButton"))->property("shortText").toString(),
              QStringLiteral("Z–A"));
}

// The long lists of both modes go by a page, to the first and to the last row with the keys a
// remote or keyboard has for it.
TEST(CurationPage, PageKeysHomeAndEndMoveThroughTheRows) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenChannelsView");
    // The same keys are tested on the switch list and then, after switching order mode on, on the
    // order list. Both use the first page.
    for (const bool order : {false, true}) {
        if (order)
            t.ui.click(t.ui.item("orderModeButton"));
        QQuickItem* page = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (page = t.page(view, 0)) && t.list_(page)->orderMode() == order; }));
        QQuickItem* rows = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (rows = page->property("rowsView").value<QQuickItem*>()); }));
        const QString prefix = order ? QStringLiteral("orderRow") : QStringLiteral("switchRow");
        QQuickItem* first = t.row(page, t.rowNames(page).first());
        (order ? Ui::find(first, QStringLiteral("place")) : first)->forceActiveFocus();
        t.ui.settle(20);
        // The row that holds the focus, by its number in the list.
        auto focusedRow = [&] {
            // Walks up from the focused item to the first ancestor named with the mode's prefix
            // and returns the number after it, or -1 if no row holds the focus.
            for (QQuickItem* it = t.ui.focused(); it; it = it->parentItem()) {
                if (it->objectName().startsWith(prefix))
                    return it->objectName().mid(prefix.size()).toInt();
            }
            return -1;
        };
        auto shown = [&](int index) {
            QQuickItem* row = Ui::find(rows, prefix + QString::number(index));
            if (!row)
                return false;
            // A row counts as shown only when it lies fully inside the list's visible height.
            const QRectF r = row->mapRectToItem(rows, QRectF(0, 0, row->width(), row->height()));
            return r.top() >= 0 && r.bottom() <= rows->height();
        };
        ASSERT_EQ(focusedRow(), 0);
        const int last = t.list_(page)->count() - 1;
        int pageDownTo = -1;
        const struct {
            Qt::Key key;
            std::function<bool(int)> lands;
            const char* what;
        } presses[] = {
            {Qt::Key_PageDown, [&](int at) { return at > 5 && (pageDownTo = at) > 0; }, "a page down"},
            {Qt::Key_PageDown, [&](int at) { return at == 2 * pageDownTo; }, "another page down"},
            {Qt::Key_End, [&](int at) { return at == last; }, "the last row"},
            {Qt::Key_PageUp, [&](int at) { return at == last - pageDownTo; }, "a page up"},
            {Qt::Key_Home, [&](int at) { return at == 0; }, "the first row"},
        };
        for (const auto& press : presses) {
            t.ui.key(press.key);
            const int at = focusedRow();
            EXPECT_TRUE(press.lands(at)) << press.what << " (order " << order << "): row " << at;
            EXPECT_TRUE(waitUntil([&] { return shown(at); })) << press.what << " in view";
            // The list's currentIndex follows the focused row after every key.
            EXPECT_EQ(rows->property("currentIndex").toInt(), at);
        }
    }
}

// Dragging a row of a long list: near the bottom edge the list scrolls on, past where the row
// started, the rows passed stand aside to show the gap, and the drop puts the entry there.
TEST(HiddenChannelsView, DragScrollsTheListNearItsEdgeAndShowsWhereTheRowLands) {
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open("HiddenChannelsView");
    t.ui.click(t.ui.item("orderModeButton"));
    QQuickItem* page = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (page = t.page(view, 0)) && t.list_(page)->orderMode(); }));
    QQuickItem* rows = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (rows = page->property("rowsView").value<QQuickItem*>()); }));
    // Row 1 is dragged rather than row 0, so rows exist on both sides of its start.
    const QString moved = t.rowNames(page).at(1);
    QQuickItem* handle = Ui::find(t.row(page, moved), QStringLiteral("dragHandle"));
    ASSERT_NE(handle, nullptr);
    const QPoint start = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
    // The target is 4 px above the list's bottom edge, at the handle's x plus 20, which puts the
    // pointer inside the edge band that scrolls the list.
    const QPoint bottom =
        rows->mapToScene(QPointF(handle->mapToItem(rows, QPointF()).x() + 20, rows->height() - 4)).toPoint();
    QTest::mousePress(t.ui.window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(t.ui.window, start + (bottom - start) * step / 8, 10);
    // Held in the edge band, the list scrolls well past a screen of rows.
    const double screen = rows->height();
    // Held in the band, the list must scroll more than two list heights within 8 s.
    EXPECT_TRUE(waitUntil([&] { return rows->property("contentY").toDouble() > 2 * screen; }, 8000))
        << rows->property("contentY").toDouble();
    // Back out of the band: the scrolling stops where the row is.
    const QPoint middle =
        rows->mapToScene(QPointF(bottom.x() - rows->mapToScene(QPointF()).x(), screen / 2)).toPoint();
    QTest::mouseMove(t.ui.window, middle, 10);
    t.ui.settle(100);
    // Row 1 is far above the visible part by now, yet its delegate must still exist because it is
    // being dragged.
    QQuickItem* dragged = Ui::find(rows, QStringLiteral("orderRow1"));
    ASSERT_NE(dragged, nullptr) << "the dragged row stays built while scrolled out of sight";
    QQuickItem* body = Ui::find(dragged, QStringLiteral("rowBody"));
    const QRectF lifted = body->mapRectToItem(rows, QRectF(0, 0, body->width(), body->height()));
    EXPECT_NEAR(lifted.center().y(), screen / 2, 20) << "the row follows the pointer";

    // The rows passed close up behind it: the gap is at the place it lands, under the row.
    const int landing = rows->property("reorder").value<QObject*>()->property("to").toInt();
    ASSERT_GT(landing, 20);
    QQuickItem* passed = Ui::find(rows, QStringLiteral("orderRow%1").arg(landing - 1));
    QQuickItem* after = Ui::find(rows, QStringLiteral("orderRow%1").arg(landing + 1));
    ASSERT_TRUE(passed && after);
    // The row just before the landing place has moved up by more than 30 px into the space the
    // dragged row left, while the row after it stays at 0.
    EXPECT_TRUE(waitUntil([&] { return Ui::find(passed, QStringLiteral("rowBody"))->y() < -30; }))
        << "a row passed moves up into the place left";
    EXPECT_TRUE(waitUntil([&] { return Ui::find(after, QStringLiteral("rowBody"))->y() == 0; }))
        << "rows beyond stay";
    QQuickItem* atGap = Ui::find(rows, QStringLiteral("orderRow%1").arg(landing));
    const QRectF gap = atGap->mapRectToItem(rows, QRectF(0, 0, atGap->width(), atGap->height()));
    // The row at the landing index is the gap. Its centre must lie within half a row plus 2 px of
    // the lifted row's centre.
    EXPECT_NEAR(gap.center().y(), lifted.center().y(), gap.height() / 2 + 2) << "the gap is under the row";

    QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, middle);
    // After the drop the entry sits at the landing index both in the list shown and in the stored
    // "Alle" order.
    EXPECT_TRUE(waitUntil([&] { return t.rowNames(page).indexOf(moved) == landing; }))
        << t.rowNames(page).indexOf(moved) << " not " << landing;
    EXPECT_TRUE(waitUntil([&] { return t.channelNames(std::nullopt).indexOf(moved) == landing; }));
}

// The lock beside a row's switch, by keyboard: Right reaches it from the row, OK asks for the PIN,
// Back changes nothing, the right PIN locks; while the lock is open a second OK unlocks at once.
TEST(CurationScreens, TheLockBesideTheSwitchAsksForThePinFirst) {
    // Each case names a screen, a page, a row, a reader for the stored locks, and the name the
    // lock must be stored under. An empty `lockedAs` skips that name check.
    struct Case {
        const char* screen;
        int page;
        QString row;
        std::function<QSet<QString>(CurationUi&)> locked;
        QString lockedAs;
    } const cases[] = {
        {"HiddenCategoriesView", 0, kSport,
         [](CurationUi& t) {
             return await(
                 t.db()->run([](SqlConnection& c) { return ops::lockedCategories(c, MediaKind::live); }));
         },
         kSport},
        {"HiddenChannelsView", 0, QStringLiteral("Sport 2"),
         [](CurationUi& t) {
             return await(t.db()->run([](SqlConnection& c) { return ops::lockedEntries(c); }));
         },
         QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        CurationUi t;
        ASSERT_NE(t.ui.window, nullptr);
        ParentalPin* pin = t.ui.services->parentalPin();
        // The PIN is set with an empty old PIN and then locked again, so the first lock attempt
        // must ask for it.
        ASSERT_TRUE(await(pin->setPin(QString(), QStringLiteral("4711"))).ok);
        pin->lockAgain();
        const auto padShown = [&] { return t.ui.item("pinPad") != nullptr; };

        QQuickItem* view = t.open(c.screen);
        QQuickItem* page = t.page(view, c.page);
        ASSERT_NE(page, nullptr);
        t.filter(page, c.row);
        QQuickItem* row = t.row(page, c.row);
        ASSERT_NE(row, nullptr);
        row->forceActiveFocus();
        // Right moves the focus from the row to its lock switch, whose label states the unlocked
        // state.
        t.ui.key(Qt::Key_Right);
        ASSERT_EQ(t.ui.focusedName(), QStringLiteral("lockSwitch"));
        QQuickItem* lock = t.ui.focused();
        EXPECT_EQ(lock->property("label").toString(), c.row + QStringLiteral(" nicht gesperrt"));

        t.ui.key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil(padShown));
        // Back closes the pad. The settle gives any write time to land before the check that
        // nothing was locked.
        t.ui.key(Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !padShown(); }));
        t.ui.settle(200);
        EXPECT_TRUE(c.locked(t).isEmpty()) << "Back locks nothing";

        t.ui.key(Qt::Key_Return);
        ASSERT_TRUE(waitUntil(padShown));
        // The four digits of the PIN set above are entered as keys. The lock is written
        // asynchronously, so the wait is up to 8 s.
        for (const Qt::Key digit : {Qt::Key_4, Qt::Key_7, Qt::Key_1, Qt::Key_1})
            t.ui.key(digit);
        ASSERT_TRUE(waitUntil([&] { return c.locked(t).size() == 1; }, 8000));
        if (!c.lockedAs.isEmpty()) {
            EXPECT_TRUE(c.locked(t).contains(c.lockedAs));
        }
        EXPECT_TRUE(waitUntil(
            [&] { return lock->property("label").toString() == c.row + QStringLiteral(" gesperrt"); }));
        t.shoot(QStringLiteral("locked-") + QString::fromUtf8(c.screen));

        // Open now: no PIN for the next change.
        ASSERT_TRUE(waitUntil([&] { return t.ui.focused() == lock; })) << t.ui.focusedName().toStdString();
        t.ui.key(Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] { return c.locked(t).isEmpty(); }));
        EXPECT_FALSE(padShown());
    }
}

// Not a check: the two screens in their modes at both landscape sizes, saved for a look by eye
// (scripts/screenshots.sh sets KORU42_SCREENSHOT_DIR).
TEST(CurationScreens, Screenshots) {
    // Runs only when a screenshot folder is given, and is skipped otherwise.
    if (qEnvironmentVariableIsEmpty("KORU42_SCREENSHOT_DIR"))
        GTEST_SKIP() << "KORU42_SCREENSHOT_DIR not set";
    CurationUi t;
    ASSERT_NE(t.ui.window, nullptr);
    // Eight provider-new categories give the filter and order screens longer lists with new
    // entries.
    t.reimport([&] {
        t.addLiveCategories({QStringLiteral("TR: Ulusal HD"), QStringLiteral("TR: Spor HD"),
                             QStringLiteral("DE: Sport HD"), QStringLiteral("DE: Kino RAW"),
                             QStringLiteral("UK: Documentary FHD"), QStringLiteral("FR: Infos HD"),
                             QStringLiteral("NL: Kids"), QStringLiteral("PL: Filmy HD")});
    });
    await(t.db()->curation().setCategoriesHidden(MediaKind::live, {QStringLiteral("TR: Ulusal HD")}, false));
    await(t.db()->curation().setCategoriesHidden(MediaKind::live, {QStringLiteral("Doku")}, true));
    await(t.db()->markAllSeen());
    // Each window size gets both screens. Each view is deleted and settled before the next is
    // opened, so every shot starts from a fresh screen.
    for (const QSize size : {QSize(1280, 720), QSize(1920, 1080)}) {
        t.ui.resize(size);
        QQuickItem* view = t.open("HiddenCategoriesView");
        QQuickItem* page = t.page(view, 0);
        ASSERT_NE(page, nullptr);
        t.filter(page, QStringLiteral("hd"));
        t.shoot(QStringLiteral("hidden-categories-filter"));
        t.ui.click(t.ui.item("orderModeButton"));
        t.shoot(QStringLiteral("hidden-categories-order"));
        t.ui.click(Ui::find(t.row(page, QStringLiteral("Kino")), QStringLiteral("place")));
        t.shoot(QStringLiteral("hidden-categories-position"));
        // Back closes the position dialog opened just above before the view is deleted.
        t.ui.key(Qt::Key_Escape);
        delete view;
        t.ui.settle();

        view = t.open("HiddenChannelsView");
        page = t.page(view, 0);
        ASSERT_NE(page, nullptr);
        t.filter(page, QStringLiteral("sport"));
        t.ui.click(t.row(page, QStringLiteral("Sport 2")));
        t.shoot(QStringLiteral("hidden-channels-filter"));
        t.ui.click(t.ui.item("categoryButton1"));
        ASSERT_NE(t.page(view, 1), nullptr);
        t.ui.click(t.ui.item("orderModeButton"));
        QQuickItem* order = nullptr;
        // The pages are rebuilt in order mode, so page 1 is fetched again until it reports order
        // mode.
        ASSERT_TRUE(waitUntil([&] { return (order = t.page(view, 1)) && t.list_(order)->orderMode(); }));
        t.shoot(QStringLiteral("hidden-channels-order"));
        t.ui.click(Ui::find(t.row(order, QStringLiteral("Kanal 004")), QStringLiteral("place")));
        t.shoot(QStringLiteral("hidden-channels-position"));
        t.ui.key(Qt::Key_Escape);
        delete view;
        t.ui.settle();
    }
}
