// The search tab in the real window over a real store: debounce and submit, the newest search
// winning over slower ones, the hint texts, the kind filter, hidden hits and what the tab keeps.
#include "SearchBrowseFixture.h"

#include <QColor>
#include <QSignalSpy>

using namespace koru42;
using namespace koru42::test;

namespace {

// An empty subclass, so TEST_F can use SearchBrowseFixture's window, store and provider.
class SearchViewTest : public SearchBrowseFixture {};

TEST_F(SearchViewTest, TypingWaitsForAPauseAndSubmittingSearchesAtOnce) {
    ASSERT_NE(ui.window, nullptr);
    // Records each search the model starts, with the query as its first argument.
    QSignalSpy started(model(), &SearchModel::searchStarted);

    // One letter: the hint, and the store is not asked.
    type("m");
    // 400 ms is longer than the typing pause, so any search the pause would start has started by
    // now.
    ui.settle(400);
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(hintText(), QStringLiteral("Mindestens zwei Buchstaben eingeben."));

    // "ma", then "mat" within the pause: one search, for "mat".
    type("a");
    // The next letter comes 100 ms later, within the pause, so only the last text "mat" is
    // searched.
    ui.settle(100);
    type("t");
    ui.settle(400);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started.at(0).at(0).toString(), QStringLiteral("mat"));
    ASSERT_TRUE(waitUntil([&] { return !model()->busy(); }));
    // All five catalogue names contain "mat", the hidden "Mat Kanal" and the series without a
    // stream included.
    EXPECT_EQ(hitNames().size(), 5);
    EXPECT_EQ(hintText(), QString()) << "the list replaces the hint";

    // Enter runs at once, before the pause is over; the typed form is folded for the store.
    type("R");
    // Return is pressed without a pause, and the count is checked at once. The typed "R" comes
    // back as lower-case "matr".
    ui.key(Qt::Key_Return);
    ASSERT_EQ(started.count(), 2);
    EXPECT_EQ(started.at(1).at(0).toString(), QStringLiteral("matr"));
    ui.settle(400);
    // The pause left pending by typing "R" must not start a second search after Return.
    EXPECT_EQ(started.count(), 2) << "the pending pause does not search a second time";
    EXPECT_EQ(ui.focusedName(), QStringLiteral("searchFieldInput")) << "the field keeps the focus";

    // A name that is nowhere.
    clearField();
    type("zzq");
    ui.key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !model()->busy(); }));
    EXPECT_EQ(hintText(), QStringLiteral("Nichts gefunden."));
    // With nothing found there are no kind chips.
    EXPECT_EQ(ui.item("filterChips"), nullptr) << "no chips without hits";
}

// The store runs one statement after the other: held, both searches wait, and the older answer
// arrives first, when the newer search has already been started.
TEST_F(SearchViewTest, AnOvertakenSearchNeverReplacesTheNewerHits) {
    ASSERT_NE(ui.window, nullptr);
    QList<QStringList> delivered;
    // Records every delivery of hits, so the test can tell whether the older search ever
    // delivered.
    QObject::connect(memory(), &SearchMemory::lastHitsChanged, [&] {
        QStringList names;
        for (const SearchHit& hit : memory()->lastHits())
            names << hit.item.name;
        delivered << names;
    });

    // Holds the store's worker, so both searches below queue behind it and the older one is
    // answered first.
    StoreHold hold(*ui.services->store());
    type("mat");
    ui.settle(400);
    EXPECT_TRUE(model()->busy());
    EXPECT_NE(ui.item("searchProgress"), nullptr);
    // "matr" starts a second search while the first still waits.
    type("r");
    ui.settle(400);
    hold.release();
    ASSERT_TRUE(waitUntil([&] { return !model()->busy(); }));
    ui.settle(200);

    const QStringList matr{QStringLiteral("Matrix TV"), QStringLiteral("Matrix")};
    // Of the two queued answers, only the newer one, for "matr", may reach the memory; "matr"
    // matches only "Matrix TV" and "Matrix".
    ASSERT_EQ(delivered.size(), 1) << "only the newest search delivers";
    EXPECT_EQ(delivered.first(), matr);
    EXPECT_EQ(hitNames(), matr);
}

TEST_F(SearchViewTest, EmptyingTheFieldWhileSearchingShowsTheHintAndDropsTheLateResult) {
    ASSERT_NE(ui.window, nullptr);
    const struct {
        const char* how;
        bool clearButton;
    } cases[] = {{"backspace", false}, {"clear button", true}};
    // Each pass has its own StoreHold, released and awaited when the pass ends, so the next pass
    // starts with a free store.
    for (const auto& c : cases) {
        StoreHold hold(*ui.services->store());
        type("mat");
        ui.settle(400);
        ASSERT_TRUE(model()->busy()) << c.how;
        if (c.clearButton) {
            ui.click(ui.item("clearButton"));
        } else {
            // Three backspaces empty the three letters of "mat".
            for (int i = 0; i < 3; ++i)
                ui.key(Qt::Key_Backspace);
        }
        // The hint and the missing progress are checked before the held search is answered:
        // emptying the field must not wait for the store.
        EXPECT_EQ(hintText(), QStringLiteral("Mindestens zwei Buchstaben eingeben.")) << c.how;
        EXPECT_EQ(ui.item("searchProgress"), nullptr) << c.how;
        ui.settle(400);
        // Releasing now lets the held "mat" search answer; that answer must be dropped.
        hold.release();
        ui.settle(300);
        EXPECT_FALSE(model()->busy()) << c.how;
        EXPECT_TRUE(hitNames().isEmpty()) << c.how << ": the late result is dropped";
        EXPECT_EQ(memory()->lastQuery(), QString()) << c.how;
        EXPECT_EQ(ui.item("clearButton"), nullptr) << c.how;
    }
}

TEST_F(SearchViewTest, FilterChipsCountAllHitsAndTheFilterResetsWhenItsKindIsGone) {
    ASSERT_NE(ui.window, nullptr);
    search("mat");
    // Counts over all five hits; live counts two because the hidden "Mat Kanal" is among them.
    EXPECT_EQ(chipText("chip-all"), QStringLiteral("Alle 5"));
    EXPECT_EQ(chipText("chip-live"), QStringLiteral("Live-TV 2"));
    EXPECT_EQ(chipText("chip-movie"), QStringLiteral("Filme 2"));
    EXPECT_EQ(chipText("chip-series"), QStringLiteral("Serien 1"));
    EXPECT_TRUE(ui.item("chip-all")->property("selected").toBool());

    // By keys: down from the field onto the chips, along them, OK chooses.
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("chip-all"));
    // Two steps right from "chip-all" pass "chip-live" and reach "chip-movie".
    ui.key(Qt::Key_Right);
    ui.key(Qt::Key_Right);
    EXPECT_EQ(ui.focusedName(), QStringLiteral("chip-movie"));
    ui.key(Qt::Key_Return);
    EXPECT_EQ(hitNames(), QStringList({"Matador", "Matrix"}));
    ui.key(Qt::Key_Down);
    EXPECT_EQ(ui.focused(), row(0));
    EXPECT_TRUE(ui.item("chip-movie")->property("selected").toBool());
    // The counts stay those of all hits while the film filter is on.
    EXPECT_EQ(chipText("chip-all"), QStringLiteral("Alle 5")) << "counts ignore the filter";
    EXPECT_EQ(chipText("chip-live"), QStringLiteral("Live-TV 2"));

    // Still films among the hits: the filter stays; no series: that chip goes.
    search("matr");
    EXPECT_EQ(model()->kindFilter(), QStringLiteral("movie"));
    EXPECT_EQ(hitNames(), QStringList({"Matrix"}));
    EXPECT_EQ(ui.item("chip-series"), nullptr);
    EXPECT_EQ(chipText("chip-all"), QStringLiteral("Alle 2"));

    // No film: back to all kinds.
    search("mat kanal");
    EXPECT_EQ(model()->kindFilter(), QString());
    EXPECT_TRUE(ui.item("chip-all")->property("selected").toBool());
    EXPECT_EQ(hitNames(), QStringList({"Mat Kanal"}));
    EXPECT_EQ(ui.item("chip-movie"), nullptr);
}

TEST_F(SearchViewTest, AHiddenChannelIsListedGreyMarkedAndStillPlays) {
    ASSERT_NE(ui.window, nullptr);
    search("mat");
    // Shows only live hits, so the hidden channel is row 0 and the shown one row 1.
    ui.click(ui.item("chip-live"));
    ASSERT_EQ(hitNames(), QStringList({"Mat Kanal", "Matrix TV"}));
    QQuickItem* hidden = row(0);
    QQuickItem* shown = row(1);
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(shown, nullptr);
    // The name of a hidden hit must have a different colour from that of a shown hit.
    EXPECT_EQ(Ui::find(hidden, QStringLiteral("hitName"))->property("color").value<QColor>(),
              QColor(QStringLiteral("#6F7A8C")));
    EXPECT_EQ(Ui::find(shown, QStringLiteral("hitName"))->property("color").value<QColor>(),
              QColor(QStringLiteral("#F2F4F8")));
    QQuickItem* mark = Ui::find(hidden, QStringLiteral("hitHidden"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->property("text").toString(), QStringLiteral("ausgeblendet"));
    EXPECT_EQ(Ui::find(shown, QStringLiteral("hitHidden")), nullptr);
    EXPECT_EQ(Ui::find(hidden, QStringLiteral("hitKind"))->property("color").value<QColor>(),
              QColor(QStringLiteral("#E53935")));

    ui.click(hidden);
    Playback* playback = ui.services->playback();
    // Up to 10 seconds, since the engine really plays the provider's stream.
    ASSERT_TRUE(waitUntil([&] { return playback->kind() == PlaybackKind::live; }, 10000));
    EXPECT_EQ(playback->item()->name, QStringLiteral("Mat Kanal"));
    // A position past 0.2 shows the stream is actually playing, not only opened.
    ASSERT_TRUE(waitUntil([&] { return playback->player()->position() > 0.2; }, 10000));
    await(playback->stop());
}

TEST_F(SearchViewTest, TheStarFollowsTheFavourites) {
    ASSERT_NE(ui.window, nullptr);
    search("matador");
    QQuickItem* star = Ui::find(row(0), QStringLiteral("hitStar"));
    ASSERT_NE(star, nullptr);
    // Before the click the star is not "shown"; after it, the test looks at "isFavorite".
    EXPECT_FALSE(star->property("shown").toBool());
    ui.click(star);
    ASSERT_TRUE(waitUntil([&] { return ui.services->favorites()->count() == 1; }));
    EXPECT_TRUE(star->property("isFavorite").toBool());
    // Clicking the star must only change the favourites, not play the row.
    EXPECT_FALSE(ui.services->playback()->kind().has_value()) << "the star does not play the row";
}

TEST_F(SearchViewTest, ReturningToTheTabShowsTheLastSearchWithTheFocusInTheField) {
    ASSERT_NE(ui.window, nullptr);
    EXPECT_TRUE(waitUntil([&] { return ui.focusedName() == QStringLiteral("searchFieldInput"); }))
        << "the field takes the focus once the screen is shown";
    search("mat");
    ui.click(ui.item("chip-movie"));

    ui.click(ui.item("nav-live"));
    // Leaving the tab destroys the search screen, so everything checked after returning comes from
    // what the tab keeps.
    ASSERT_EQ(ui.item("screen-search"), nullptr);
    ui.click(ui.item("nav-search"));
    ASSERT_NE(ui.item("screen-search"), nullptr);
    EXPECT_EQ(ui.item("searchFieldInput")->property("text").toString(), QStringLiteral("mat"));
    EXPECT_EQ(hitNames(), QStringList({"Matador", "Matrix"}));
    EXPECT_TRUE(ui.item("chip-movie")->property("selected").toBool());
    // The film filter and the counts of all five hits are both restored.
    EXPECT_EQ(chipText("chip-all"), QStringLiteral("Alle 5"));
    EXPECT_TRUE(waitUntil([&] { return ui.focusedName() == QStringLiteral("searchFieldInput"); }));
    EXPECT_FALSE(model()->busy());
}

} // namespace
