// The programme grid in the real window over a real store with a stored guide: opened from the header,
// driven by keys and the pointer; OK on programmes that ran, run and will run; channels without a guide;
// and the reminders it sets, with their notice over the screens, raised by the test's clock, and kept
// across a restart.
#include "BrowseFixture.h"
#include "GuideRows.h"
#include "MediaServer.h"

#include "AppSettings.h"
#include "GuideGridModel.h"
#include "Playback.h"
#include "Reminders.h"

#include <QDir>
#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// The guide's times: programmes of half an hour around a fixed "now" that the test's clocks give.
struct GuideUi {
    // Kanal 000 and Kanal 001 play from here, the archive of Kanal 000 too (its address asks for the
    // stream with the programme's start). Made first, so it serves until the player has stopped.
    MediaServer server;
    Ui ui;
    BrowseCatalog catalog;
    qint64 now = GuideGridModel::floorToStep(QDateTime::currentSecsSinceEpoch()) + 600;

    // With `storePath` the store lives there (for a restart); `fill` puts the catalog and guide in.
    explicit GuideUi(QSize size = QSize(1280, 720), const QString& storePath = QString(), bool fill = true)
        : ui(size, false, EngineOptions{{"vo", "null"}, {"ao", "null"}}, storePath) {
        if (!ui.window)
            return;
        ui.services->reminders()->setClock([this] { return now; });
        if (!fill)
            return;
        catalog.build(ui);
        const qint64 base = now - 600;
        // Kanal 000: three past programmes, one running, two to come; an archive of two days.
        // Kanal 001: no guide. Kanal 002: one long programme.
        QList<StoredProgramme> first;
        const char* titles[] = {"Früh", "Mittag", "Vorhin", "Läuft", "Gleich", "Später"};
        for (int i = 0; i < 6; ++i)
            first.append(
                {QString::fromUtf8(titles[i]), base + (i - 3) * 1800, base + (i - 2) * 1800,
                 i == 3 ? std::optional<QString>(QStringLiteral("Eine Beschreibung")) : std::nullopt});
        storeGuide(*ui.services->store(), playlist(),
                   {{QStringLiteral("Kanal 000"), first},
                    {QStringLiteral("Kanal 002"), {{QStringLiteral("Lang"), base - 7200, base + 7200}}}});
        server.serve(QStringLiteral("/live/0.ts"), testMedia().live);
        server.serve(QStringLiteral("/live/1.ts"), testMedia().live);
        await(ui.services->store()->run([base = server.url(QString())](SqlConnection& c) {
            c.run("UPDATE media_items SET catchup_mode = 'shift', catchup_days = 2 WHERE name = 'Kanal 000'");
            c.run("UPDATE media_items SET stream_url = replace(stream_url, 'http://127.0.0.1:9', ?1) WHERE "
                  "name IN ('Kanal 000', 'Kanal 001')",
                  base);
        }));
        ui.services->settings()->setLastCategory(MediaKind::live, QStringLiteral("Nachrichten"));
        ui.services->revision()->bump();
        ui.settle();
    }

    ~GuideUi() {
        if (ui.services && ui.services->playback()->kind())
            await(ui.services->playback()->stop());
    }

    qint64 playlist() { return itemNamed(ui, QStringLiteral("Kanal 001")).playlistId; }

    QQuickItem* open() {
        QMetaObject::invokeMethod(ui.window, "openGuide", Q_ARG(QVariant, QVariant()));
        QQuickItem* view = nullptr;
        waitUntil([&] { return (view = ui.item("guideView")) != nullptr; });
        if (!view)
            return nullptr;
        auto* model = grid(view);
        model->setClock([this] { return now; });
        model->jumpToNow();
        waitUntil([&] { return model->filled() && model->focusStart() >= 0; });
        return view;
    }
    static GuideGridModel* grid(QQuickItem* view) {
        return view ? view->property("grid").value<GuideGridModel*>() : nullptr;
    }
    QString focusedTitle(QQuickItem* view) const {
        return grid(view)->focused().value(QStringLiteral("title")).toString();
    }
    // The scene point of `time` on row `row`.
    QPoint pointOf(QQuickItem* view, int row, qint64 time) {
        QQuickItem* rows = Ui::find(view, QStringLiteral("guideRows"));
        QQuickItem* grid = rows->parentItem();
        const double channelWidth = grid->property("channelWidth").toDouble();
        const double secondWidth = grid->property("secondWidth").toDouble();
        const double x = channelWidth + (time - GuideUi::grid(view)->viewStart()) * secondWidth;
        const double y =
            (row + 0.5) * grid->property("rowHeight").toDouble() - rows->property("contentY").toDouble();
        return rows->mapToScene(QPointF(x, y)).toPoint();
    }
    // Saved for a look by eye: where KORU42_SCREENSHOT_DIR says (scripts/screenshots.sh), else beside
    // the journeys' screenshots.
    void shot(const QString& name) {
        ui.settle(300);
        QString folder = qEnvironmentVariable("KORU42_SCREENSHOT_DIR");
        if (folder.isEmpty())
            folder = QString::fromUtf8(KORU42_JOURNEY_SCREENSHOTS);
        QDir().mkpath(folder);
        ui.window->grabWindow().save(QStringLiteral("%1/guide-grid-%2.png").arg(folder, name));
    }
};

} // namespace

TEST(GuideGrid, KeysMoveThroughProgrammesAndChannelsAndOkActsByTime) {
    GuideUi t;
    ASSERT_NE(t.ui.window, nullptr);
    t.ui.key(Qt::Key_Escape); // the focus starts somewhere in the shell; the guide takes its own
    QQuickItem* view = t.open();
    ASSERT_NE(view, nullptr);
    GuideGridModel* grid = GuideUi::grid(view);
    QSignalSpy plays(grid, &GuideGridModel::playRequested);
    QSignalSpy catchups(view, SIGNAL(catchupRequested(QVariant, double, double)));

    // Rows are the chip's channels in their order, the focus on what runs now.
    EXPECT_EQ(grid->focusRow(), 0);
    EXPECT_EQ(t.focusedTitle(view), QStringLiteral("Läuft"));
    EXPECT_EQ(grid->focused().value("state"), QStringLiteral("running"));
    waitUntil([&] { return grid->focused().value("description").toString() == "Eine Beschreibung"; });
    EXPECT_EQ(grid->focused().value("description"), QStringLiteral("Eine Beschreibung"));

    const struct {
        Qt::Key key;
        const char* title; // "" on a row without a guide
        int row;
    } steps[] = {
        {Qt::Key_Right, "Gleich", 0}, {Qt::Key_Right, "Später", 0}, {Qt::Key_Left, "Gleich", 0},
        {Qt::Key_Left, "Läuft", 0},   {Qt::Key_Left, "Vorhin", 0},  {Qt::Key_Down, "", 1},
        {Qt::Key_Down, "Lang", 2},    {Qt::Key_Up, "", 1},          {Qt::Key_Up, "Vorhin", 0},
    };
    for (const auto& step : steps) {
        t.ui.key(step.key);
        SCOPED_TRACE(step.title);
        EXPECT_EQ(grid->focusRow(), step.row);
        EXPECT_EQ(t.focusedTitle(view), QString::fromUtf8(step.title));
    }
    // The row without a guide shows one empty cell with the channel's name.
    QQuickItem* emptyRow = Ui::find(view, QStringLiteral("guideRow1"));
    ASSERT_NE(emptyRow, nullptr);
    EXPECT_NE(Ui::find(emptyRow, QStringLiteral("guideEmptyRow")), nullptr);

    // OK on a past programme in the archive plays it from there, from its start, under the grid's
    // picture; the keys stay with the grid.
    Playback* playback = t.ui.services->playback();
    QQuickItem* rows = Ui::find(view, QStringLiteral("guideRows"));
    ASSERT_NE(rows, nullptr);
    const qint64 pastStart = t.now - 600 - 1800;
    t.ui.key(Qt::Key_Return);
    ASSERT_EQ(catchups.size(), 1);
    EXPECT_EQ(catchups.at(0).at(0).toMap().value("name"), QStringLiteral("Kanal 000"));
    EXPECT_EQ(qint64(catchups.at(0).at(1).toDouble()), pastStart);
    EXPECT_EQ(qint64(catchups.at(0).at(2).toDouble()), t.now - 600);
    const QString archived = QStringLiteral("/live/0.ts?utc=%1&").arg(pastStart);
    const auto askedArchive = [&] {
        const auto requests = t.server.requests();
        return std::any_of(requests.cbegin(), requests.cend(),
                           [&](const MediaServer::Request& r) { return r.path.startsWith(archived); });
    };
    ASSERT_TRUE(waitUntil([&] { return playback->kindName() == QStringLiteral("catchup") && askedArchive(); },
                          20000));
    ASSERT_TRUE(playback->catchup().has_value());
    EXPECT_EQ(playback->catchup()->programme.title, QStringLiteral("Vorhin"));
    EXPECT_EQ(playback->catchup()->programme.start, pastStart);
    EXPECT_NE(Ui::find(view, QStringLiteral("videoSurface")), nullptr) << "the guide shows the picture";
    EXPECT_TRUE(rows->hasActiveFocus()) << qPrintable(t.ui.focusedName());
    QQuickItem* pastCell = Ui::find(view, QStringLiteral("guideFocusedCell"));
    ASSERT_NE(pastCell, nullptr);
    EXPECT_NE(Ui::find(pastCell, QStringLiteral("archiveMark")), nullptr);

    // OK on a future one sets a reminder (marked in its cell), again clears it.
    t.ui.key(Qt::Key_Right);
    t.ui.key(Qt::Key_Right);
    EXPECT_EQ(t.focusedTitle(view), QStringLiteral("Gleich"));
    t.ui.key(Qt::Key_Return);
    waitUntil([&] { return t.ui.services->reminders()->list().size() == 1; });
    ASSERT_EQ(t.ui.services->reminders()->list().size(), 1);
    EXPECT_EQ(t.ui.services->reminders()->list().at(0).toMap().value("title"), QStringLiteral("Gleich"));
    t.ui.settle();
    QQuickItem* futureCell = Ui::find(view, QStringLiteral("guideFocusedCell"));
    ASSERT_NE(futureCell, nullptr);
    EXPECT_NE(Ui::find(futureCell, QStringLiteral("reminderMark")), nullptr);
    t.ui.key(Qt::Key_Return);
    waitUntil([&] { return t.ui.services->reminders()->list().isEmpty(); });
    EXPECT_TRUE(t.ui.services->reminders()->list().isEmpty());

    // OK on what runs plays its channel live, though its past programme plays; on a row without a
    // guide too. The grid keeps the keys.
    t.ui.key(Qt::Key_Left);
    t.ui.key(Qt::Key_Return);
    ASSERT_EQ(plays.size(), 1);
    EXPECT_EQ(plays.at(0).at(0).toInt(), 0);
    const auto playsLive = [&](const char* name) {
        return playback->kindName() == QStringLiteral("live") && playback->item() &&
               playback->item()->name == QLatin1String(name);
    };
    ASSERT_TRUE(waitUntil([&] { return playsLive("Kanal 000"); }, 20000))
        << qPrintable(playback->kindName()) << " " << qPrintable(playback->title());
    QObject* window = t.ui.window;
    EXPECT_EQ(window->property("fullscreenSlot").value<QQuickItem*>(), nullptr);
    EXPECT_TRUE(rows->hasActiveFocus()) << qPrintable(t.ui.focusedName());
    t.ui.key(Qt::Key_Down);
    t.ui.key(Qt::Key_Return);
    ASSERT_EQ(plays.size(), 2);
    EXPECT_EQ(plays.at(1).at(0).toInt(), 1);
    ASSERT_TRUE(waitUntil([&] { return playsLive("Kanal 001"); }, 20000));
    EXPECT_TRUE(rows->hasActiveFocus()) << qPrintable(t.ui.focusedName());

    // OK on the channel that plays opens the big player; Back returns to the grid and its keys.
    t.ui.key(Qt::Key_Return);
    ASSERT_TRUE(
        waitUntil([&] { return window->property("fullscreenSlot").value<QQuickItem*>() != nullptr; }));
    t.ui.key(Qt::Key_Escape);
    ASSERT_TRUE(
        waitUntil([&] { return window->property("fullscreenSlot").value<QQuickItem*>() == nullptr; }));
    t.ui.settle();
    EXPECT_NE(t.ui.item("guideView"), nullptr);
    EXPECT_TRUE(rows->hasActiveFocus()) << qPrintable(t.ui.focusedName());
    EXPECT_EQ(grid->focusRow(), 1);

    // A screen of channels down and back; past the edge the list ends.
    t.ui.key(Qt::Key_PageDown);
    EXPECT_EQ(grid->focusRow(), 1 + grid->visibleRows());
    t.ui.key(Qt::Key_PageUp);
    EXPECT_EQ(grid->focusRow(), 1);
    // Later in time and back to now.
    const qint64 start = grid->viewStart();
    for (int i = 0; i < 6; ++i)
        t.ui.key(Qt::Key_Right);
    EXPECT_GT(grid->viewStart(), start);
    t.ui.key(Qt::Key_Home);
    EXPECT_EQ(grid->viewStart(), start);

    // Back closes the guide.
    t.ui.key(Qt::Key_Escape);
    t.ui.settle();
    EXPECT_EQ(t.ui.item("guideView"), nullptr);
}

TEST(GuideGrid, ThePointerFocusesScrollsAndActs) {
    GuideUi t;
    ASSERT_NE(t.ui.window, nullptr);
    QQuickItem* view = t.open();
    ASSERT_NE(view, nullptr);
    GuideGridModel* grid = GuideUi::grid(view);
    QSignalSpy plays(grid, &GuideGridModel::playRequested);

    // A click focuses the programme under it.
    QTest::mouseClick(t.ui.window, Qt::LeftButton, {}, t.pointOf(view, 2, t.now));
    t.ui.settle();
    EXPECT_EQ(grid->focusRow(), 2);
    EXPECT_EQ(t.focusedTitle(view), QStringLiteral("Lang"));
    QTest::mouseClick(t.ui.window, Qt::LeftButton, {}, t.pointOf(view, 0, t.now + 1800));
    t.ui.settle();
    EXPECT_EQ(t.focusedTitle(view), QStringLiteral("Gleich"));

    // A double click acts: what runs plays.
    QTest::mouseDClick(t.ui.window, Qt::LeftButton, {}, t.pointOf(view, 0, t.now));
    t.ui.settle();
    ASSERT_GE(plays.size(), 1);
    EXPECT_EQ(plays.last().at(0).toInt(), 0);

    // The wheel scrolls the channels; with Shift, or sideways, the time.
    const QPoint inside = t.pointOf(view, 1, t.now);
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(inside, t.ui.window->mapToGlobal(inside), QPoint(), delta, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(t.ui.window, &event);
        t.ui.settle();
    };
    const qint64 viewStart = grid->viewStart();
    wheel(QPoint(0, -360), Qt::NoModifier);
    EXPECT_EQ(grid->firstRow(), 3);
    EXPECT_EQ(grid->viewStart(), viewStart);
    wheel(QPoint(0, -120), Qt::ShiftModifier);
    EXPECT_EQ(grid->viewStart(), viewStart + 900);
    wheel(QPoint(-240, 0), Qt::NoModifier);
    EXPECT_EQ(grid->viewStart(), viewStart + 2700);
    waitUntil([&] { return grid->filled(); });
    EXPECT_TRUE(grid->filled());

    // A drag pans both ways: to the left is later, upwards is further down the list.
    const QPoint from = t.pointOf(view, 4, t.now + 3600);
    QTest::mousePress(t.ui.window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(t.ui.window, from - QPoint(step * 20, step * 14));
    QTest::mouseRelease(t.ui.window, Qt::LeftButton, {}, from - QPoint(160, 112));
    t.ui.settle();
    EXPECT_GT(grid->viewStart(), viewStart + 2700);
    EXPECT_EQ(grid->firstRow(), 5);
}

TEST(GuideGrid, FitsEveryWindowSize) {
    const struct {
        QSize size;
        const char* name;
    } sizes[] = {{{1280, 720}, "1280x720"},
                 {{1920, 1080}, "1920x1080"},
                 {{720, 1280}, "720x1280"},
                 {{430, 800}, "430x800"}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.name);
        GuideUi t(s.size);
        ASSERT_NE(t.ui.window, nullptr);
        QQuickItem* view = t.open();
        ASSERT_NE(view, nullptr);
        GuideGridModel* grid = GuideUi::grid(view);
        // Several rows and at least an hour and a half of time on screen, the focused one's title shown.
        EXPECT_GE(grid->visibleRows(), 4);
        EXPECT_GE(grid->viewSeconds(), 5400);
        QQuickItem* title = Ui::find(view, QStringLiteral("guideTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->property("text").toString(), QStringLiteral("Läuft"));
        EXPECT_LE(title->mapToScene(QPointF(title->width(), 0)).x(), s.size.width());
        // For the picture: a reminder on the next programme, the focus back on what runs.
        t.ui.key(Qt::Key_Right);
        t.ui.key(Qt::Key_Return);
        t.ui.key(Qt::Key_Left);
        t.shot(QString::fromLatin1(s.name));
    }
}

TEST(GuideReminders, TheNoticeComesAMinuteAheadOverEveryScreenAndSwitchesOrLetsBe) {
    TempDir kept;
    const QString path = kept.file(QStringLiteral("katalog.sqlite"));
    qint64 start = 0;
    {
        GuideUi t(QSize(1280, 720), path);
        ASSERT_NE(t.ui.window, nullptr);
        Reminders* reminders = t.ui.services->reminders();
        const MediaItem channel = itemNamed(t.ui, QStringLiteral("Kanal 002"));
        start = t.now + 1800;
        for (const qint64 at : {start, start + 3600})
            await(t.ui.services->guide()->setReminder({channel.playlistId, *channel.itemKey, at, at + 1800,
                                                       QStringLiteral("Erinnert"), channel.name}));
        waitUntil([&] { return reminders->list().size() == 2; });

        const struct {
            qint64 at;
            bool shown;
            bool started;
        } times[] = {{start - 61, false, false}, {start - 60, true, false}, {start + 10, true, true}};
        for (const auto& c : times) {
            SCOPED_TRACE(c.at - start);
            t.now = c.at;
            reminders->check();
            t.ui.settle();
            EXPECT_EQ(t.ui.item("reminderNotice") != nullptr, c.shown);
            EXPECT_EQ(reminders->notice().value("started").toBool(), c.started);
        }
        // OK switches to the channel and the reminder is done.
        ASSERT_NE(t.ui.item("reminderNotice"), nullptr);
        t.ui.key(Qt::Key_Return);
        waitUntil([&] { return t.ui.services->playback()->title() == channel.name; });
        EXPECT_EQ(t.ui.services->playback()->title(), channel.name);
        EXPECT_EQ(t.ui.item("reminderNotice"), nullptr);
        waitUntil([&] { return reminders->list().size() == 1; });

        // The next one: Back lets it be; it is done as well.
        t.now = start + 3600 - 30;
        reminders->check();
        t.ui.settle();
        ASSERT_NE(t.ui.item("reminderNotice"), nullptr);
        t.ui.key(Qt::Key_Escape);
        EXPECT_EQ(t.ui.item("reminderNotice"), nullptr);
        waitUntil([&] { return reminders->list().isEmpty(); });
        EXPECT_TRUE(reminders->list().isEmpty());

        // One left for the restart.
        await(t.ui.services->guide()->setReminder({channel.playlistId, *channel.itemKey, start + 7200,
                                                   start + 9000, QStringLiteral("Danach"), channel.name}));
        waitUntil([&] { return reminders->list().size() == 1; });
    }
    // A restart over the same store: the reminder is there, in the settings' list too, and removable.
    GuideUi again(QSize(1280, 720), path, false);
    ASSERT_NE(again.ui.window, nullptr);
    Reminders* reminders = again.ui.services->reminders();
    waitUntil([&] { return reminders->list().size() == 1; });
    ASSERT_EQ(reminders->list().size(), 1);
    EXPECT_EQ(reminders->list().at(0).toMap().value("title"), QStringLiteral("Danach"));
    again.ui.click(again.ui.item("nav-settings"));
    again.ui.click(again.ui.item("remindersRow"));
    QQuickItem* entry = nullptr;
    waitUntil([&] { return (entry = again.ui.item("reminder0")) != nullptr; });
    ASSERT_NE(entry, nullptr);
    again.ui.click(Ui::find(entry, QStringLiteral("removeReminder")));
    waitUntil([&] { return reminders->list().isEmpty(); });
    EXPECT_TRUE(reminders->list().isEmpty());
}
