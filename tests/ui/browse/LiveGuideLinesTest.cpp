// The live list in list form over a real store with a stored guide: the programme running now under
// the names of the channels that have one (nothing under the others), moving on when it ends and when
// the guide changes; and the channel sheet's rows with the same lines.
#include "BrowseFixture.h"
#include "GuideRows.h"

#include "AppSettings.h"
#include "CurrentProgrammes.h"

#include <QDir>

using namespace koru42;
using namespace koru42::test;

namespace {

// Longer than any row is wide: the line elides it.
const QString kLongTitle = QStringLiteral(
    "Dauerprogramm: Die lange Nacht der Dokumentationen über Wissenschaft, Technik und Geschichte, mit "
    "Wiederholungen aus allen Jahrzehnten und Gesprächen");

struct LiveGuideUi {
    Ui ui;
    BrowseCatalog catalog;
    // The guide's time for the rows: set by the test, never waited for.
    qint64 at = QDateTime::currentSecsSinceEpoch();

    LiveGuideUi() { catalog.build(ui); }

    qint64 playlist() { return itemNamed(ui, QStringLiteral("Kanal 001")).playlistId; }

    // The Nachrichten page of the live tab in list form.
    QQuickItem* liveList() {
        ui.services->settings()->setViewMode(ViewMode::List);
        ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Nachrichten"));
        ui.services->revision()->bump();
        ui.settle();
        ui.click(ui.item("nav-live"));
        QQuickItem* view = nullptr;
        waitUntil([&] {
            QQuickItem* screen =
                ui.find(ui.window->contentItem(),
                        QStringLiteral("screen-live-%1").arg(ui.services->revision()->value()));
            QQuickItem* page = screen ? Ui::find(screen, QStringLiteral("page1")) : nullptr;
            view = page ? page->property("items").value<QQuickItem*>() : nullptr;
            return view && view->property("counted").toBool();
        });
        EXPECT_NE(view, nullptr);
        return view;
    }
    static CurrentProgrammes* programmes(QQuickItem* view) {
        return view ? view->property("programmes").value<CurrentProgrammes*>() : nullptr;
    }
    // The programme line under row `index`: its title, "" when the row shows none.
    static QString line(QQuickItem* view, int index) {
        QQuickItem* row = Ui::find(view, QStringLiteral("row%1").arg(index));
        QQuickItem* programme = row ? Ui::find(row, QStringLiteral("programmeTitle")) : nullptr;
        return programme ? programme->property("text").toString() : QString();
    }
    static QQuickItem* track(QQuickItem* view, int index) {
        QQuickItem* row = Ui::find(view, QStringLiteral("row%1").arg(index));
        return row ? Ui::find(row, QStringLiteral("programmeProgress")) : nullptr;
    }
    void shot(const QString& name) {
        ui.settle(150);
        QDir().mkpath(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS));
        ui.window->grabWindow().save(
            QStringLiteral("%1/guide-%2.png").arg(QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS), name));
    }
};

} // namespace

TEST(LiveGuideLines, RowsShowWhatRunsNowFollowingTimeAndTheGuide) {
    LiveGuideUi t;
    ASSERT_NE(t.ui.window, nullptr);
    const qint64 now = t.at;
    storeGuide(*t.ui.services->store(), t.playlist(),
               {{QStringLiteral("Kanal 001"),
                 {{QStringLiteral("Frühnachrichten"), now - 600, now + 600},
                  {QStringLiteral("Wetter"), now + 600, now + 1800}}},
                // The guide's last programme may have no end: its title without a progress track.
                {QStringLiteral("Kanal 003"), {{kLongTitle, now - 60, std::nullopt}}},
                // Over before now: nothing runs.
                {QStringLiteral("Kanal 004"), {{QStringLiteral("Vorbei"), now - 7200, now - 3600}}}});
    QQuickItem* view = t.liveList();
    ASSERT_NE(view, nullptr);
    CurrentProgrammes* lines = t.programmes(view);
    ASSERT_NE(lines, nullptr);
    lines->setClock([&t] { return t.at; });

    ASSERT_TRUE(waitUntil([&] { return t.line(view, 1) == QStringLiteral("Frühnachrichten"); }));
    EXPECT_EQ(t.line(view, 3), kLongTitle);
    for (const int bare : {0, 2, 4, 5})
        EXPECT_EQ(t.line(view, bare), QString()) << "row " << bare << " has no guide";
    ASSERT_NE(t.track(view, 1), nullptr);
    EXPECT_EQ(t.track(view, 3), nullptr) << "no end, no progress";
    QQuickItem* programme = Ui::find(Ui::find(view, QStringLiteral("row1")), QStringLiteral("programme"));
    EXPECT_NEAR(programme->property("progress").toDouble(), 0.5, 0.01);
    // Rows make room for the programme line, the ones without a guide too (one extent for all).
    EXPECT_NEAR(Ui::find(view, QStringLiteral("row0"))->height(), 1.3 * 26 + 2 + 16 + 3, 0.01);
    EXPECT_EQ(Ui::find(view, QStringLiteral("row0"))->height(),
              Ui::find(view, QStringLiteral("row1"))->height());
    t.shot(QStringLiteral("live-list"));

    // Past the programme's end the next refresh shows the next one.
    t.at = now + 601;
    lines->setRefreshInterval(100);
    EXPECT_TRUE(waitUntil([&] { return t.line(view, 1) == QStringLiteral("Wetter"); }));
    EXPECT_NEAR(programme->property("progress").toDouble(), 1.0 / 1200, 0.01);

    // A new guide read brings a channel its programme without waiting for the next refresh.
    lines->setRefreshInterval(600000);
    t.ui.settle(150);
    storeGuide(*t.ui.services->store(), t.playlist(),
               {{QStringLiteral("Kanal 002"), {{QStringLiteral("Mittagsmagazin"), now, now + 3600}}}},
               QStringLiteral("http://guide.example/zwei.xml"));
    EXPECT_TRUE(waitUntil([&] { return t.line(view, 2) == QStringLiteral("Mittagsmagazin"); }));
    EXPECT_EQ(t.line(view, 1), QStringLiteral("Wetter"));

    // Tiles show no programme lines.
    t.ui.services->settings()->setViewMode(ViewMode::LargeTiles);
    t.ui.settle(150);
    EXPECT_EQ(Ui::find(view, QStringLiteral("programmeTitle")), nullptr);
    EXPECT_EQ(t.programmes(view)->guide(), nullptr) << "no guide asked for tiles";
}
