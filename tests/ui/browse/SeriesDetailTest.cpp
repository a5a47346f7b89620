// The series detail opened from the search, over a local provider's episode list and real libmpv:
// seasons, the start question only for the remembered episode, jumps within the running list, the
// picked season against the playing one, the provider's failures and the back key.
#include "SearchBrowseFixture.h"

#include "SeriesDetailModel.h"

#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// Seasons 1 (E1, E2), 2 (E1, E2) and 3 (E1): list indices 0 … 4. S1 E2 is a 2 s clip, so the player
// moves on from it by itself; the others last 20 s.
const QByteArray kThreeSeasons = R"J({"episodes":{
    "1":[{"id":"10","episode_num":1,"title":"Anfang","container_extension":"ts","info":{"duration":"00:42:10"}},
         {"id":"11","episode_num":2,"title":"Kurz","container_extension":"ts"}],
    "2":[{"id":"20","episode_num":1,"container_extension":"ts"},
         {"id":"21","episode_num":2,"container_extension":"ts"}],
    "3":[{"id":"30","episode_num":1,"container_extension":"ts"}]}})J";

class SeriesDetailTest : public SearchBrowseFixture {
protected:
    void SetUp() override {
        SearchBrowseFixture::SetUp();
        static const QByteArray longClip = makeLiveStream(160, 90, 20);
        for (const char* id : {"10", "20", "21", "30"})
            provider.setFile(QStringLiteral("/series/user/pass/%1.ts").arg(QLatin1String(id)), longClip);
        provider.setFile(QStringLiteral("/series/user/pass/11.ts"), testMedia().episodes[1]);
    }

    // Opens the detail of "Mata Hari" from the search and waits for its episode list (or failure).
    void openSeries() {
        search(QStringLiteral("mata hari"));
        ASSERT_EQ(hitNames(), QStringList({"Mata Hari"}));
        ui.click(row(0));
        ASSERT_NE(ui.item("seriesDetail"), nullptr);
        ASSERT_TRUE(waitUntil([&] { return detail()->status() != QStringLiteral("loading"); }, 10000));
        ui.settle();
    }
    SeriesDetailModel* detail() const {
        QQuickItem* item = ui.item("seriesDetail");
        return item ? qvariant_cast<SeriesDetailModel*>(item->property("detailModel")) : nullptr;
    }
    QQuickItem* episode(int index) {
        return ui.item(QStringLiteral("episode-%1").arg(index).toLatin1().constData());
    }
    void pickSeason(int season) {
        ui.click(ui.item(QStringLiteral("season-%1").arg(season).toLatin1().constData()));
    }

    Playback& playback() { return *ui.services->playback(); }
    const QString seriesKey = QStringLiteral("series|x77");
};

TEST_F(SeriesDetailTest, TheBodyFollowsTheProviderAnswer) {
    ASSERT_NE(ui.window, nullptr);
    const struct {
        const char* name;
        QByteArray body;
        bool chips;
        QStringList rows; // titles of the first season's rows
        QString error;
    } cases[] = {
        {"three seasons", kThreeSeasons, true, {"Anfang", "Kurz"}, {}},
        {"one season",
         R"J({"episodes":{"1":[{"id":"10","episode_num":1,"container_extension":"ts"},
                               {"id":"11","episode_num":2,"container_extension":"ts"}]}})J",
         false,
         {"Folge 1", "Folge 2"},
         {}},
        {"no episodes",
         R"J({"episodes":[]})J",
         false,
         {},
         QStringLiteral("Zu dieser Serie gibt es keine Folgen.")},
        {"not JSON", "<html>", false, {}, QStringLiteral("Die Antwort des Anbieters ist unlesbar.")},
    };
    for (const auto& c : cases) {
        provider.setBody(QStringLiteral("get_series_info"), c.body);
        openSeries();
        EXPECT_EQ(ui.item("seasonChips") != nullptr, c.chips) << c.name;
        for (int i = 0; i < c.rows.size(); ++i) {
            QQuickItem* row = episode(i);
            ASSERT_NE(row, nullptr) << c.name << " row " << i;
            EXPECT_EQ(row->property("title").toString(), c.rows[i]) << c.name;
            EXPECT_EQ(row->property("leading").toString(), QStringLiteral("E%1").arg(i + 1)) << c.name;
        }
        EXPECT_EQ(episode(int(c.rows.size())), nullptr) << c.name << ": only the first season";
        QQuickItem* error = ui.item("seriesError");
        EXPECT_EQ(error ? error->property("text").toString() : QString(), c.error) << c.name;
        ui.click(ui.item("seriesBack"));
        ASSERT_EQ(ui.item("seriesDetail"), nullptr) << c.name;
    }
    provider.setBody(QStringLiteral("get_series_info"), kThreeSeasons);
    openSeries();
    EXPECT_EQ(episode(0)->property("trailing").toString(), QStringLiteral("00:42:10"));
    EXPECT_EQ(ui.item("seriesName")->property("text").toString(), QStringLiteral("Mata Hari"));
}

TEST_F(SeriesDetailTest, OnlyTheRememberedEpisodeAsksWhereToStart) {
    ASSERT_NE(ui.window, nullptr);
    provider.setBody(QStringLiteral("get_series_info"), kThreeSeasons);
    QSignalSpy asked(ui.services->plays(), &PlayRequests::startPositionAsked);
    auto remember = [&] {
        await(ui.services->store()->userLists().saveProgress(seriesKey, 150000, 1200000, 3));
    };
    remember();
    openSeries();

    // Another episode: from the beginning at once.
    ui.click(episode(0));
    ASSERT_TRUE(waitUntil([&] { return playback().kind() == PlaybackKind::episode; }, 10000));
    EXPECT_EQ(asked.count(), 0);
    ASSERT_TRUE(waitUntil(
        [&] { return playback().episodeIndex() == 0 && playback().player()->position() > 0.2; }, 10000));
    EXPECT_LT(playback().player()->position(), 10);
    await(playback().stop());
    remember(); // stopping kept the position of the first episode

    // The remembered one asks; dismissing the question plays nothing.
    pickSeason(2);
    ui.click(episode(3));
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 1; }));
    EXPECT_EQ(asked.at(0).at(2).toString(), QStringLiteral("Mata Hari · S2 E2"));
    EXPECT_EQ(asked.at(0).at(1).toDouble(), 150000);
    ASSERT_TRUE(waitUntil([&] { return ui.item("startFromBeginning") != nullptr; }));
    ui.settle(200);
    ui.key(Qt::Key_Escape);
    ui.settle(300);
    EXPECT_FALSE(playback().kind().has_value());
    ASSERT_NE(ui.item("seriesDetail"), nullptr) << "Escape closed only the question";

    // Asked again, "Von vorn" plays it from the beginning.
    ui.click(episode(3));
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return ui.focusedName() == QStringLiteral("continueFromPosition"); }));
    ui.key(Qt::Key_Tab);
    ASSERT_EQ(ui.focusedName(), QStringLiteral("startFromBeginning"));
    ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return playback().kind() == PlaybackKind::episode; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return playback().episodeIndex() == 3; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return episode(3)->property("selected").toBool(); }));
}

TEST_F(SeriesDetailTest, WhileTheSeriesPlaysAnotherEpisodeIsAJumpInTheRunningList) {
    ASSERT_NE(ui.window, nullptr);
    provider.setBody(QStringLiteral("get_series_info"), kThreeSeasons);
    await(ui.services->store()->userLists().saveProgress(seriesKey, 150000, 1200000, 4));
    openSeries();
    ui.click(episode(0));
    ASSERT_TRUE(waitUntil(
        [&] { return playback().episodeIndex() == 0 && playback().player()->position() > 0.2; }, 10000));
    const int requestsBefore = int(provider.requests().size());
    QSignalSpy asked(ui.services->plays(), &PlayRequests::startPositionAsked);

    // Even the remembered episode: no question, the same list.
    pickSeason(3);
    ui.click(episode(4));
    ASSERT_TRUE(waitUntil([&] { return playback().episodeIndex() == 4; }, 10000));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(playback().title(), QStringLiteral("Mata Hari · S3 E1"));
    EXPECT_TRUE(waitUntil([&] { return episode(4)->property("selected").toBool(); }));
    for (const auto& request : provider.requests().mid(requestsBefore))
        EXPECT_NE(request.query.value(QStringLiteral("action")), QStringLiteral("get_series_info"))
            << "the episodes are not fetched anew";

    // The playing row does nothing.
    ui.click(episode(4));
    ui.settle(300);
    EXPECT_EQ(playback().episodeIndex(), 4);
}

TEST_F(SeriesDetailTest, ThePickedSeasonWinsOverThePlayingOne) {
    ASSERT_NE(ui.window, nullptr);
    provider.setBody(QStringLiteral("get_series_info"), kThreeSeasons);
    openSeries();
    ui.click(episode(1)); // the short clip
    ASSERT_TRUE(waitUntil([&] { return playback().episodeIndex() == 1; }, 10000));
    EXPECT_EQ(detail()->season(), 1);
    pickSeason(3);
    EXPECT_EQ(detail()->season(), 3);
    // The player moves on to S2 E1 by itself; the picked season stays on screen.
    ASSERT_TRUE(waitUntil([&] { return playback().episodeIndex() == 2; }, 15000));
    ui.settle(200);
    EXPECT_EQ(detail()->current(), 2);
    EXPECT_EQ(detail()->season(), 3);
    EXPECT_NE(episode(4), nullptr);

    // Opened anew while S2 E1 plays: that season, with its row marked.
    ui.click(ui.item("seriesBack"));
    ui.click(row(0));
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->status() == QStringLiteral("ready"); }, 10000));
    ui.settle();
    EXPECT_EQ(detail()->season(), 2);
    ASSERT_NE(episode(2), nullptr);
    EXPECT_TRUE(episode(2)->property("selected").toBool());
    EXPECT_FALSE(episode(3)->property("selected").toBool());
}

TEST_F(SeriesDetailTest, TheBackKeyClosesTheDetailAndLeavesTheTabAsItWas) {
    ASSERT_NE(ui.window, nullptr);
    provider.setBody(QStringLiteral("get_series_info"), R"J({"episodes":[]})J");
    search(QStringLiteral("mata"));
    ui.click(ui.item("chip-series"));
    QQuickItem* opener = row(0);
    ui.click(opener);
    ASSERT_TRUE(waitUntil([&] { return detail() && detail()->status() == QStringLiteral("failed"); }, 10000));
    EXPECT_EQ(ui.item("searchHits"), nullptr) << "the search is hidden under the detail";
    EXPECT_EQ(ui.services->back()->count(), 1);

    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.item("seriesDetail"), nullptr);
    EXPECT_EQ(ui.services->back()->count(), 0);
    EXPECT_EQ(ui.shellTab(), QStringLiteral("search"));
    EXPECT_EQ(ui.item("searchFieldInput")->property("text").toString(), QStringLiteral("mata"));
    EXPECT_EQ(hitNames(), QStringList({"Mata Hari"}));
    EXPECT_TRUE(ui.item("chip-series")->property("selected").toBool());
    EXPECT_EQ(ui.focused(), row(0)) << "the focus is back on the row that opened the series";
    EXPECT_TRUE(ui.item("contentRegion")->property("lastFocused").value<QQuickItem*>() == row(0));

    // A further back goes on to the shell: up to the tab bar.
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-search"));
}

// A screen that goes without unregistering (its owner deleted it) leaves no handler behind; adding
// the same owner twice keeps one.
TEST_F(SeriesDetailTest, BackHandlersOfDestroyedScreensGo) {
    ASSERT_NE(ui.window, nullptr);
    QQuickItem* screen = ui.add(R"(Item {
        Component.onCompleted: {
            ServiceScope.services.back.add(this, function () { return true })
            ServiceScope.services.back.add(this, function () { return true })
        }
    })");
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(ui.services->back()->count(), 1);
    delete screen;
    EXPECT_EQ(ui.services->back()->count(), 0);
    ui.key(Qt::Key_Escape);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("nav-search")) << "the shell has the back key again";
}

} // namespace
