/*
 * Runs Playback against the real engine, MpvPlayer, fed by the fixture's local media server:
 * zapping and channel numbers in live lists that change while a channel plays, the resume rules,
 * saving progress, episodes, preferred tracks, screenshots, the error grace period and the play
 * gate. Tests go through Playback, playItem and resumeLast and read the outcome from Playback's
 * state, engine signals, the server's request records and stored settings. Engine events arrive
 * asynchronously, so most checks poll with waitUntil. Fixtures that play await a stop in TearDown
 * or at the end of the test.
 */
#include "ItemKey.h"
#include "LocalProvider.h"
#include "MpvPlayer.h"
#include "PlayActions.h"
#include "PlayerFixture.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <QElapsedTimer>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

// Watches the files the engine opens. It, not the server's request count, tells whether a stream
// was opened again: the reader may ask for the same stream once more on its own (a transport
// stream's length is probed at its end).
class OpenedFiles {
public:
    // The spy is connected at construction, so every fileLoaded from then on is counted.
    explicit OpenedFiles(MpvPlayer* player) : loads_(player, &MpvPlayer::fileLoaded) {}
    // Waits for the file being opened now, then counts from zero.
    [[nodiscard]] bool settle() {
        // Clearing after the wait drops the load started by the preceding call, so later checks
        // see only new loads.
        const bool opened = waitUntil([&] { return loads_.count() > 0; });
        loads_.clear();
        return opened;
    }
    // True when nothing was opened since settle() and nothing is within a moment.
    bool noneOpened() {
        // Waits 400 ms; a load arriving after that window goes unseen.
        return !waitUntil([&] { return loads_.count() > 0; }, 400);
    }

private:
    QSignalSpy loads_;
};

// No picture and no sound are needed here; everything else is the real engine.
class PlaybackTest : public ::testing::Test {
protected:
    void TearDown() override { await(f.playback().stop()); }

    // Category 1 in provider order with ten channels, Kanal 0 to Kanal 9, not favourites.
    LiveContext news(int index) { return LiveContext{1, SortMode::Provider, index, 10, false}; }
    // Empty when nothing plays, so comparisons never dereference a missing item.
    QString playingName() { return f.playback().item() ? f.playback().item()->name : QString(); }
    // Position is in seconds; 8 s by default leaves room for the engine to open the stream.
    bool waitForPosition(double atLeast, int ms = 8000) {
        return waitUntil([&] { return f.position() > atLeast; }, ms);
    }

    PlayerFixture f;
};

// From Kanal 9, +1 wraps to place 0; from 0, -1 wraps to 9; from 9, -3 lands on 6.
TEST_F(PlaybackTest, ZappingWrapsAtBothEndsAndSendsOnlyOurUserAgent) {
    await(f.playback().playLive(f.item(QStringLiteral("live|c9")), news(9)));
    await(f.playback().switchChannel(+1));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 0"));
    EXPECT_EQ(f.playback().live()->index, 0);
    // Waits until the request for Kanal 0 is recorded, so its headers are part of the check.
    ASSERT_TRUE(waitUntil([&] { return f.server.requestCount(f.livePath(0)) > 0; }));
    // header() returns every value, so comparing with a one-item list also rules out a repeated
    // User-Agent.
    for (const auto& request : f.server.requests())
        EXPECT_EQ(request.header("User-Agent"), QList<QString>{QString::fromLatin1(MpvPlayer::kUserAgent)})
            << request.path.toStdString();

    await(f.playback().switchChannel(-1));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 9"));
    await(f.playback().switchChannel(-3));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 6"));
    EXPECT_EQ(f.playback().live()->count, 10);
}

TEST_F(PlaybackTest, SingleChannelListDoesNotZap) {
    // Made before playLive, so it sees the first load.
    OpenedFiles opened(f.playback().player());
    await(f.playback().playLive(f.item(QStringLiteral("live|solo")),
                                LiveContext{2, SortMode::Provider, 0, 1, false}));
    ASSERT_TRUE(opened.settle());
    // With a count of 1, +1 would land on the same place: the channel stays and no file is opened.
    await(f.playback().switchChannel(+1));
    EXPECT_EQ(playingName(), QStringLiteral("Solo"));
    EXPECT_TRUE(opened.noneOpened());
}

TEST_F(PlaybackTest, ZappingInFavouritesFollowsTheirOrderAndRemembersTheContext) {
    // Favourites in the order c2, c5, c7; Kanal 2 starts at place 0 of 3, so -1 wraps to place 2,
    // Kanal 7.
    for (const char* key : {"live|c2", "live|c5", "live|c7"})
        await(f.db().userLists().toggleFavorite(f.item(QString::fromLatin1(key))));
    await(f.playback().playLive(f.item(QStringLiteral("live|c2")),
                                LiveContext{std::nullopt, SortMode::Provider, 0, 3, true}));
    await(f.playback().switchChannel(-1));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 7"));
    EXPECT_EQ(f.playback().live()->index, 2);
    EXPECT_TRUE(f.playback().live()->favorites);
    // last_play is written asynchronously, so it is polled; it holds the key and whether the
    // favourites list was used.
    ASSERT_TRUE(waitUntil([&] {
        return await(f.db().readSetting(QStringLiteral("last_play"))) ==
               QStringLiteral(R"({"key":"live|c7","fav":true})");
    }));

    // A favourite added meanwhile: the count is read anew at each zap.
    await(f.db().userLists().toggleFavorite(f.item(QStringLiteral("live|c9"))));
    // With c9 added the count is 4, so +1 from place 2 reaches place 3, Kanal 9, rather than
    // wrapping to Kanal 2.
    await(f.playback().switchChannel(+1));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 9"));
    EXPECT_EQ(f.playback().live()->count, 4);
}

// A change to the list while a channel plays, then a zap: the zap starts from where the playing channel
// stands in the list as it is now, or from the place it had when it has left the list.
struct ListChangeCase {
    const char* label;
    bool favorites; // favourites c1 c2 c3 c4, else the category "News" c0..c9
    int playing;    // Kanal n, started at its place in the list as it was
    std::function<void(PlayerFixture&)> change;
    // Passed as is to switchChannel.
    int delta;
    std::optional<int> expected; // Kanal n; nothing: no zap
    // Checked only when expected is set.
    int expectedIndex = 0;
};

void unfavorite(PlayerFixture& f, int n) {
    await(f.db().userLists().removeFavoriteKey(QStringLiteral("live|c%1").arg(n)));
}
void hideChannel(PlayerFixture& f, int n) {
    await(f.db().curation().setChannelsHidden({QStringLiteral("live|c%1").arg(n)}, true));
}

TEST_F(PlaybackTest, ZappingStepsFromThePlayingChannelInTheListAsItIsNow) {
    // Traces: hiding Kanal 1 while Kanal 3 plays at place 3 moves it to place 2, so +1 reaches
    // Kanal 4 at place 3; when the playing channel itself leaves, +1 lands on its old place and -1
    // one before it (Kanal 3 hidden at place 3: Kanal 4 at 3, Kanal 2 at 2); Kanal 4 removed from
    // place 3 of a list now three long wraps to place 0; emptied favourites start nothing.
    const ListChangeCase cases[] = {
        {"favourite playing removed, next", true, 2, [](PlayerFixture& f) { unfavorite(f, 2); }, +1, 3, 1},
        {"favourite playing removed, previous", true, 2, [](PlayerFixture& f) { unfavorite(f, 2); }, -1, 1,
         0},
        {"favourite after it removed", true, 2, [](PlayerFixture& f) { unfavorite(f, 3); }, +1, 4, 2},
        {"favourite before it removed", true, 2, [](PlayerFixture& f) { unfavorite(f, 1); }, +1, 3, 1},
        {"favourite moved to the end", true, 2,
         [](PlayerFixture& f) {
             // Moved to place 3 the list reads c1 c3 c4 c2, so -1 from Kanal 2 gives Kanal 4 at
             // place 2.
             await(f.db().userLists().moveFavorite(MediaKind::live, f.item(QStringLiteral("live|c2")), 3));
         },
         -1, 4, 2},
        {"favourite moved to the front", true, 2,
         [](PlayerFixture& f) {
             // Moved to place 0 the list reads c2 c1 c3 c4, so +1 gives Kanal 1 at place 1.
             await(f.db().userLists().moveFavorite(MediaKind::live, f.item(QStringLiteral("live|c2")), 0));
         },
         +1, 1, 1},
        {"last favourite wraps", true, 4, [](PlayerFixture&) {}, +1, 1, 0},
        {"last favourite removed wraps", true, 4, [](PlayerFixture& f) { unfavorite(f, 4); }, +1, 1, 0},
        {"only another favourite left", true, 2,
         [](PlayerFixture& f) {
             for (int n : {1, 2, 3})
                 unfavorite(f, n);
         },
         +1, 4, 0},
        {"favourites emptied", true, 2,
         [](PlayerFixture& f) {
             for (int n : {1, 2, 3, 4})
                 unfavorite(f, n);
         },
         +1, std::nullopt},
        {"channel before it hidden", false, 3, [](PlayerFixture& f) { hideChannel(f, 1); }, +1, 4, 3},
        {"channel after it hidden, previous", false, 9, [](PlayerFixture& f) { hideChannel(f, 5); }, -1, 8,
         7},
        {"playing channel hidden, next", false, 3, [](PlayerFixture& f) { hideChannel(f, 3); }, +1, 4, 3},
        {"playing channel hidden, previous", false, 3, [](PlayerFixture& f) { hideChannel(f, 3); }, -1, 2, 2},
        {"last channel hidden wraps", false, 9, [](PlayerFixture& f) { hideChannel(f, 9); }, +1, 0, 0},
        {"channels reordered", false, 3,
         [](PlayerFixture& f) {
             // c3 first and c0 second in category 1, so +1 from Kanal 3 gives Kanal 0 at place 1.
             await(f.db().curation().setChannelOrder(1,
                                                     {QStringLiteral("live|c3"), QStringLiteral("live|c0")}));
         },
         +1, 0, 1},
        {"category re-imported without Kanal 2", false, 3,
         [](PlayerFixture& f) {
             // New row ids for the category and its entries, as every re-import gives.
             QByteArray sql =
                 "DELETE FROM media_items WHERE category_id = 1; DELETE FROM categories WHERE id = 1; "
                 "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) "
                 "VALUES (11, 1, 'live', '1', 'News', 0);\n";
             // Row ids 100 and up and category id 11 are new, while external ids c0..c9 stay;
             // without Kanal 2, Kanal 3 moves to place 2, so -1 gives Kanal 1 at place 1.
             for (int n = 0; n < 10; ++n) {
                 if (n != 2)
                     sql += QStringLiteral(
                                "INSERT INTO media_items (id, playlist_id, category_id, kind, name, "
                                "name_normalized, stream_url, external_id, sort_index) VALUES (%1, 1, "
                                "11, 'live', 'Kanal %2', 'kanal %2', '%3', 'c%2', %2);\n")
                                .arg(100 + n)
                                .arg(n)
                                .arg(f.server.url(f.livePath(n)))
                                .toUtf8();
             }
             // Raw SQL goes straight to the store, bypassing the import code.
             f.store.exec(sql);
             // Called after the raw inserts, so the store's item keys cover the new rows before
             // the zap.
             await(f.db().fillItemKeys());
         },
         -1, 1, 1},
    };
    for (const ListChangeCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture per case, since each change alters its store; favourites c1 to c4 are
        // added in every case.
        PlayerFixture g;
        for (int n : {1, 2, 3, 4})
            await(g.db().userLists().toggleFavorite(g.item(QStringLiteral("live|c%1").arg(n))));
        // Favourites start at place playing - 1 because Kanal 1 is place 0; category channels
        // start at place playing.
        const LiveContext started =
            c.favorites ? LiveContext{std::nullopt, SortMode::Provider, c.playing - 1, 4, true}
                        : LiveContext{1, SortMode::Provider, c.playing, 10, false};
        OpenedFiles opened(g.playback().player());
        await(g.playback().playLive(g.item(QStringLiteral("live|c%1").arg(c.playing)), started));
        // Settling here keeps the start's own load out of the check after the zap.
        ASSERT_TRUE(opened.settle());
        c.change(g);

        await(g.playback().switchChannel(c.delta));
        // No expected channel means the playing one must still play.
        const int now = c.expected.value_or(c.playing);
        EXPECT_EQ(g.playback().item()->name, QStringLiteral("Kanal %1").arg(now));
        if (!c.expected) {
            EXPECT_TRUE(opened.noneOpened());
        } else {
            EXPECT_EQ(g.playback().live()->index, c.expectedIndex);
            EXPECT_EQ(g.playback().live()->favorites, c.favorites);
            // A recorded request proves the new channel's stream was fetched.
            ASSERT_TRUE(waitUntil([&] { return g.server.requestCount(g.livePath(now)) > 0; }));
        }
        // Stopped before g is destroyed at the end of the iteration.
        await(g.playback().stop());
    }
}

TEST_F(PlaybackTest, ChannelNumberCountsPlacesInTheListAsItIsNow) {
    for (int n : {1, 2, 3, 4})
        await(f.db().userLists().toggleFavorite(f.item(QStringLiteral("live|c%1").arg(n))));
    OpenedFiles opened(f.playback().player());
    await(f.playback().playLive(f.item(QStringLiteral("live|c2")),
                                LiveContext{std::nullopt, SortMode::Provider, 1, 4, true}));
    ASSERT_TRUE(opened.settle());
    // The list is now c2 c3 c4, three places.
    unfavorite(f, 1);

    // Kanal 2 is first now: its number does not reopen it, and the list has three places.
    EXPECT_TRUE(await(f.playback().playChannelNumber(1)));
    EXPECT_TRUE(opened.noneOpened()) << "Kanal 2 was opened again";
    // Number 4 is beyond the three places: refused, nothing changes.
    EXPECT_FALSE(await(f.playback().playChannelNumber(4)));
    // Number 3 is place 2, Kanal 4.
    EXPECT_TRUE(await(f.playback().playChannelNumber(3)));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 4"));
    EXPECT_EQ(f.playback().live()->index, 2);
}

TEST_F(PlaybackTest, ChannelNumbersArePlacesInTheCurrentList) {
    OpenedFiles opened(f.playback().player());
    await(f.playback().playLive(f.item(QStringLiteral("live|c3")), news(3)));
    ASSERT_TRUE(opened.settle());
    // Numbers count from 1: 0 and 11 lie outside a list of ten and are refused.
    EXPECT_FALSE(await(f.playback().playChannelNumber(0)));
    EXPECT_FALSE(await(f.playback().playChannelNumber(11)));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 3"));

    // Number 4 is place 3, the Kanal 3 already playing, so it is accepted without a new load.
    EXPECT_TRUE(await(f.playback().playChannelNumber(4)));
    EXPECT_TRUE(opened.noneOpened()) << "Kanal 3 was opened again";

    // Number 10 is place 9.
    EXPECT_TRUE(await(f.playback().playChannelNumber(10)));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 9"));
}

struct ResumeCase {
    const char* label;
    qint64 positionMs;
    std::optional<qint64> durationMs;
    double expectedSeconds;
};

TEST_F(PlaybackTest, ResumeStartsWhereTheFilmStoppedOnlyBetweenTwoMinutesAndNinetyFivePercent) {
    // Durations are 180000 ms: 119000 is below the two minutes, 172800 is 96 %, and without a
    // length 130000 resumes.
    const ResumeCase cases[] = {
        {"1:59 is too early", 119000, 180000, 0},
        {"2:00 resumes", 120000, 180000, 120},
        {"96 % counts as finished", 172800, 180000, 0},
        {"unknown length resumes", 130000, std::nullopt, 130},
    };
    const QString key = QStringLiteral("movie|m1");
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.label);
        await(f.db().userLists().saveProgress(key, c.positionMs, c.durationMs, std::nullopt));
        await(f.db().writeSetting(QStringLiteral("last_play"),
                                  QStringLiteral(R"({"key":"movie|m1","fav":false})")));
        f.restart();
        await(resumeLast(f.playback(), f.db()));
        EXPECT_EQ(f.playback().title(), QStringLiteral("Film"));
        // Waiting for movement first keeps an engine that has not started from passing the lower
        // bound.
        ASSERT_TRUE(waitForPosition(0.05));
        EXPECT_GE(f.position(), c.expectedSeconds - 0.5);
        // The window runs from 0.5 s before to 5 s after the expected start, to allow for the time
        // played before the check.
        EXPECT_LT(f.position(), c.expectedSeconds + 5);
        // The next case writes its own row.
        f.restart();
    }
}

// What a screen saw of playItem: questions asked (position, title), hints, full-screen requests.
struct ScreenLog {
    QList<std::pair<qint64, QString>> questions;
    QStringList hints;
    int fullscreen = 0;
    std::optional<std::chrono::milliseconds> answer;

    // The callbacks capture this, so the log must outlive the returned screen and any task using
    // it.
    PlayItemScreen screen() {
        PlayItemScreen s;
        s.askStartPosition = [this](std::chrono::milliseconds position,
                                    QString title) -> QCoro::Task<std::optional<std::chrono::milliseconds>> {
            questions.append({position.count(), title});
            // A copy: co_return of the member itself would move from it.
            const std::optional<std::chrono::milliseconds> given = answer;
            // An empty answer dismisses the question.
            co_return given;
        };
        s.showHint = [this](const QString& text) { hints.append(text); };
        s.openFullscreenPlayer = [this] { ++fullscreen; };
        return s;
    }
};

TEST_F(PlaybackTest, PlayItemAsksOnlyForResumablePositions) {
    const QString key = QStringLiteral("movie|m1");
    const MediaItem film = f.item(key);
    ScreenLog log;

    await(f.db().userLists().saveProgress(key, 119000, 180000, std::nullopt));
    // 119000 ms is under two minutes: no question, the film plays.
    await(playItem(f.playback(), f.db(), film, std::nullopt, log.screen()));
    EXPECT_TRUE(log.questions.isEmpty());
    EXPECT_EQ(f.playback().kind(), PlaybackKind::movie);
    await(f.playback().stop());

    await(f.db().userLists().saveProgress(key, 120000, 180000, std::nullopt));
    await(playItem(f.playback(), f.db(), film, std::nullopt, log.screen()));
    EXPECT_EQ(log.questions, (QList<std::pair<qint64, QString>>{{120000, QStringLiteral("Film")}}));
    // The screen answered nothing, so the question counts as dismissed.
    EXPECT_FALSE(f.playback().kind().has_value()) << "dismissed: nothing plays";

    log.answer = 120000ms;
    await(playItem(f.playback(), f.db(), film, std::nullopt, log.screen()));
    // Above 100 s shows the start was the answered 120 s, not zero.
    ASSERT_TRUE(waitForPosition(100));

    // The title already playing is not restarted.
    const int opened = f.server.requestCount(QStringLiteral("/movie/film.mkv"));
    await(playItem(f.playback(), f.db(), film, std::nullopt, log.screen()));
    // The log is shared by every call, so 1 means only the call for the title already playing
    // asked for the full-screen player.
    EXPECT_EQ(log.fullscreen, 1);
    EXPECT_EQ(f.server.requestCount(QStringLiteral("/movie/film.mkv")), opened);

    MediaItem demo = film;
    // An id and an empty stream address, which plays nothing and leaves a hint instead.
    demo.id = 999;
    demo.streamUrl.clear();
    await(playItem(f.playback(), f.db(), demo, std::nullopt, log.screen()));
    EXPECT_EQ(log.hints, QStringList{QStringLiteral(
                             "Zu diesem Beispiel-Eintrag gibt es kein Video. Lade eine echte Playlist.")});

    // A live channel without a list gets its category's provider list.
    await(playItem(f.playback(), f.db(), f.item(QStringLiteral("live|c4")), std::nullopt, log.screen()));
    ASSERT_TRUE(f.playback().live().has_value());
    // Kanal 4 at place 4 of category 1's ten channels in provider order.
    EXPECT_EQ(f.playback().live()->index, 4);
    EXPECT_EQ(f.playback().live()->count, 10);
}

TEST_F(PlaybackTest, BrokenLastPlayIsSkipped) {
    // Not JSON, an array, an object without a key, and a key of an entry the store does not have:
    // none starts anything.
    for (const char* value : {"not json", "[1]", R"({"fav":true})", R"({"key":"movie|gone","fav":false})"}) {
        await(f.db().writeSetting(QStringLiteral("last_play"), QString::fromLatin1(value)));
        await(resumeLast(f.playback(), f.db()));
        EXPECT_FALSE(f.playback().kind().has_value()) << value;
    }
}

TEST_F(PlaybackTest, ResumedLiveChannelGetsItsListBack) {
    await(
        f.db().writeSetting(QStringLiteral("last_play"), QStringLiteral(R"({"key":"live|c4","fav":false})")));
    await(resumeLast(f.playback(), f.db()));
    ASSERT_TRUE(f.playback().live().has_value());
    EXPECT_EQ(f.playback().live()->index, 4);
    EXPECT_EQ(f.playback().live()->count, 10);
    EXPECT_EQ(f.playback().live()->categoryId, 1);
    await(f.playback().switchChannel(+1));
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 5"));
}

TEST_F(PlaybackTest, ProgressIsSavedWhileAFilmPlaysButNeverAtZeroOrForLive) {
    const QString film = QStringLiteral("movie|m1");
    // A film that never plays stays at position zero: nothing to save.
    MediaItem missing = f.item(film);
    // The server answers 404 for this path, so the film never moves past zero.
    missing.streamUrl = f.server.url(QStringLiteral("/movie/missing.mkv"));
    await(f.playback().playMovie(missing, 0ms));
    // Waiting for the request shows the open was attempted before the stop.
    ASSERT_TRUE(waitUntil([&] { return f.server.requestCount(QStringLiteral("/movie/missing.mkv")) > 0; }));
    await(f.playback().stop());
    EXPECT_FALSE(await(f.db().userLists().historyFor(film)).has_value());

    await(f.playback().playMovie(f.item(film), 0ms));
    // Progress is written while the film plays; up to 8 s is allowed.
    ASSERT_TRUE(waitUntil([&] { return await(f.db().userLists().historyFor(film)).has_value(); }, 8000));
    const HistoryEntry saved = *await(f.db().userLists().historyFor(film));
    EXPECT_GT(saved.positionMs, 0);
    // 180000 ± 1000 ms matches the three-minute test film.
    EXPECT_NEAR(double(saved.durationMs.value_or(0)), 180000.0, 1000.0);
    EXPECT_FALSE(saved.episodeIndex.has_value());

    // Starting something else saves the film's position first.
    ASSERT_TRUE(waitForPosition(1.0));
    await(f.playback().playLive(f.item(QStringLiteral("live|c1")), news(1)));
    EXPECT_GE(await(f.db().userLists().historyFor(film))->positionMs, 1000);
    ASSERT_TRUE(waitForPosition(1.0));
    await(f.playback().stop());
    // A live channel leaves no history even after playing a second.
    EXPECT_FALSE(await(f.db().userLists().historyFor(QStringLiteral("live|c1"))).has_value());
}

TEST_F(PlaybackTest, NextEpisodeUpdatesTitleAndTheRememberedEpisode) {
    const MediaItem show = f.item(QStringLiteral("series|s1"));
    // Episode clips last 2 s each, so the first ends on its own and the list moves to the second.
    await(f.playback().playEpisodes(show, f.showEpisodes(), 0, 0ms));
    EXPECT_EQ(f.playback().title(), QStringLiteral("Show · S1 E1"));
    // The spy is created after the start, so only the move to the second episode counts.
    QSignalSpy changes(&f.playback(), &Playback::changed);
    ASSERT_TRUE(waitUntil([&] { return f.playback().title() == QStringLiteral("Show · S1 E2"); }, 8000));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(f.playback().episodeIndex(), 1);
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.2 && f.playback().episodeIndex() == 1; }));
    await(f.playback().stop());
    // The stop saves the episode that played last, index 1.
    EXPECT_EQ(await(f.db().userLists().historyFor(QStringLiteral("series|s1")))->episodeIndex, 1);

    // Jumping back plays the chosen episode.
    await(f.playback().playEpisodes(show, f.showEpisodes(), 2, 0ms));
    EXPECT_EQ(f.playback().title(), QStringLiteral("Show · S1 E3"));
    // The list position arrives as its own event, possibly after the first positions of the file.
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.2 && f.playback().episodeIndex() == 2; }));
    EXPECT_EQ(f.playback().title(), QStringLiteral("Show · S1 E3"));
    // Jumping to index 0 changes the title back to the first episode.
    await(f.playback().jumpToEpisode(0));
    ASSERT_TRUE(waitUntil([&] { return f.playback().title() == QStringLiteral("Show · S1 E1"); }));
}

TEST_F(PlaybackTest, PreferredTracksApplyOnceRealTracksAppear) {
    await(f.db().writeSetting(QStringLiteral("audio_lang"), QStringLiteral("eng")));
    // "off" asks for no subtitle.
    await(f.db().writeSetting(QStringLiteral("sub_lang"), QStringLiteral("off")));
    await(f.playback().loadPreferences());
    await(f.playback().playMovie(f.item(QStringLiteral("movie|m1")), 0ms));
    MpvPlayer* player = f.playback().player();
    // With "eng" preferred, the test expects track "2" once the film's real tracks are known.
    ASSERT_TRUE(waitUntil([&] { return player->selectedAudio() == QStringLiteral("2"); }))
        << player->selectedAudio().toStdString() << " pos " << player->position() << " tracks "
        << player->tracks().size();
    ASSERT_TRUE(waitUntil([&] { return player->selectedSubtitle() == QStringLiteral("no"); }));

    // The user's own choice is stored normalised and wins for the next film.
    const QList<MediaTrack> audio = tracksOfType(player->tracks(), QStringLiteral("audio"));
    const auto german = std::find_if(audio.begin(), audio.end(),
                                     [](const MediaTrack& t) { return t.id == QStringLiteral("1"); });
    // Track "1" is the one whose choice must store "deu".
    ASSERT_NE(german, audio.end());
    await(f.playback().chooseAudio(*german));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("audio_lang"))), QStringLiteral("deu"));
    const QList<MediaTrack> subs = tracksOfType(player->tracks(), QStringLiteral("sub"));
    // The first subtitle entry for which isReal() holds.
    const auto english =
        std::find_if(subs.begin(), subs.end(), [](const MediaTrack& t) { return t.isReal(); });
    ASSERT_NE(english, subs.end());
    await(f.playback().chooseSubtitle(*english));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("sub_lang"))), QStringLiteral("eng"));
    // The surface draws the text, so the engine must report it.
    ASSERT_TRUE(waitUntil([&] { return player->subtitleText() == QStringLiteral("Hallo Welt"); }));

    // After the restart only the stored settings carry the choices over.
    f.restart();
    await(f.playback().loadPreferences());
    await(f.playback().playMovie(f.item(QStringLiteral("movie|m1")), 0ms));
    player = f.playback().player();
    ASSERT_TRUE(waitUntil([&] {
        // Both choices made above come back for the next film.
        return player->selectedAudio() == QStringLiteral("1") &&
               player->selectedSubtitle() == QStringLiteral("1");
    }));
}

TEST_F(PlaybackTest, ScreenshotIsAJpegOfTheFrameOrNothingWithinTheLimit) {
    MpvPlayer* player = f.playback().player();
    QElapsedTimer clock;
    clock.start();
    // Nothing plays: no frame, and the answer comes at once rather than at the limit.
    QFuture<QByteArray> none = player->screenshotJpeg(250);
    ASSERT_TRUE(waitUntil([&] { return none.isFinished(); }));
    EXPECT_TRUE(none.result().isEmpty());
    EXPECT_LT(clock.elapsed(), 250);

    await(f.playback().playLive(f.item(QStringLiteral("live|c0")), news(0)));
    ASSERT_TRUE(waitForPosition(0.3));
    QFuture<QByteArray> shot = player->screenshotJpeg(250);
    ASSERT_TRUE(waitUntil([&] { return shot.isFinished(); }));
    // 160 × 90 is the size of the test media.
    EXPECT_EQ(QImage::fromData(shot.result(), "JPEG").size(), QSize(160, 90));
}

TEST_F(PlaybackTest, UnreachableStreamShowsTheMessageOnlyAfterTheGracePeriod) {
    MediaItem broken = f.item(QStringLiteral("live|c0"));
    // The server answers 404 for this path.
    broken.streamUrl = f.server.url(QStringLiteral("/live/missing.ts"));
    QElapsedTimer clock;
    clock.start();
    await(f.playback().playLive(broken, news(0)));
    ASSERT_TRUE(waitUntil([&] { return f.playback().error().has_value(); }, 8000));
    // The message may appear only between 4 and 7 s after the start.
    EXPECT_GE(clock.elapsed(), 4000);
    EXPECT_LT(clock.elapsed(), 7000);
    EXPECT_EQ(f.playback().error(), QStringLiteral("Sender gerade nicht erreichbar."));

    // The next channel clears it.
    await(f.playback().switchChannel(+1));
    // The zap to Kanal 1 clears the message.
    EXPECT_FALSE(f.playback().error().has_value());
}

} // namespace

// An engine whose audio output cannot open reports errors while the picture goes on.
class RecoveringPlaybackTest : public ::testing::Test {
protected:
    // Picture to the null output; audio goes to a file in a directory that does not exist, so the
    // audio output cannot open.
    PlayerFixture f{{{"vo", "null"}, {"ao", "pcm"}, {"ao-pcm-file", "/nonexistent/dir/out.wav"}}};
};

TEST_F(RecoveringPlaybackTest, ErrorFollowedByPlaybackShowsNoMessage) {
    // One second of grace, so errors must be followed by play within it to stay hidden.
    f.playback().setErrorGrace(1000ms);
    QSignalSpy errors(f.playback().player(), &MpvPlayer::errorOccurred);
    await(f.playback().playLive(f.item(QStringLiteral("live|c0")),
                                LiveContext{1, SortMode::Provider, 0, 10, false}));
    ASSERT_TRUE(waitUntil([&] { return errors.count() > 0; }));
    // Play goes past 2 s despite the errors, and no message is shown afterwards.
    ASSERT_TRUE(waitUntil([&] { return f.position() > 2.0; }, 8000));
    EXPECT_FALSE(f.playback().error().has_value());
    await(f.playback().stop());
}

namespace {

// A series of an Xtream playlist: its episodes are asked of the provider when it resumes.
class SeriesResumeTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString base = provider.base();
        // An xtream playlist pointed at the local provider with user and pass, which the episode
        // paths below repeat.
        const qint64 playlist = await(f.db().run([base](SqlConnection& c) {
            return ops::insertRow(c, "playlists",
                                  PlaylistsCompanion{.name = QStringLiteral("X"),
                                                     .kind = QStringLiteral("xtream"),
                                                     .url = base,
                                                     .username = QStringLiteral("user"),
                                                     .password = QStringLiteral("pass")}
                                      .columns());
        }));
        // A series row with external id x77, no category and an empty stream address; its episodes
        // come only from the provider.
        f.store.exec("INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
                     "stream_url, external_id, sort_index) VALUES (50, " +
                     QByteArray::number(playlist) + ", NULL, 'series', 'Xshow', 'xshow', '', 'x77', 0);");
        await(f.db().fillItemKeys());
        for (int i = 0; i < 3; ++i)
            provider.setFile(QStringLiteral("/series/user/pass/%1.ts").arg(i), testMedia().episodes[i]);
        await(f.db().writeSetting(QStringLiteral("last_play"),
                                  QStringLiteral(R"({"key":"series|x77","fav":false})")));
    }
    void TearDown() override { await(f.playback().stop()); }

    PlayerFixture f;
    LocalProvider provider;
};

TEST_F(SeriesResumeTest, ResumesTheRememberedEpisodeClampedToTheList) {
    provider.setBody(QStringLiteral("get_series_info"),
                     R"J({"episodes":{"1":[{"id":"0","episode_num":1,"container_extension":"ts"},
                                           {"id":"1","episode_num":2,"container_extension":"ts"},
                                           {"id":"2","episode_num":3,"container_extension":"ts"}]}})J");
    // Remembered beyond the list, which has shrunk since: the last episode plays.
    await(f.db().userLists().saveProgress(QStringLiteral("series|x77"), 1000, 2000, 7));
    await(resumeLast(f.playback(), f.db()));
    EXPECT_EQ(f.playback().title(), QStringLiteral("Xshow · S1 E3"));
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.2; }));
    EXPECT_EQ(f.playback().episodeIndex(), 2);
}

TEST_F(SeriesResumeTest, ProviderWithoutEpisodesSkipsTheResume) {
    // An empty episode list leaves nothing to resume.
    provider.setBody(QStringLiteral("get_series_info"), R"J({"episodes":[]})J");
    await(resumeLast(f.playback(), f.db()));
    EXPECT_FALSE(f.playback().kind().has_value());
}

} // namespace

// Every start of an entry asks the playback's gate first (the parental lock installs it): a refusal
// starts nothing, resuming at start says it must not ask.
TEST_F(PlaybackTest, EveryStartAsksTheGateFirst) {
    QList<std::pair<QString, bool>> asked; // item key, may ask
    bool allow = false;
    // playItem asks with mayAsk true, resumeLast with false; a false answer starts nothing.
    f.playback().setPlayGate([&](MediaItem item, bool mayAsk) -> QCoro::Task<bool> {
        asked.append({favoriteKey(item), mayAsk});
        // A copy, as in ScreenLog: allow is read when the gate is called.
        const bool answer = allow;
        co_return answer;
    });
    ScreenLog log;
    const MediaItem film = f.item(QStringLiteral("movie|m1"));
    const MediaItem channel = f.item(QStringLiteral("live|c4"));

    await(playItem(f.playback(), f.db(), film, std::nullopt, log.screen()));
    await(playItem(f.playback(), f.db(), channel, std::nullopt, log.screen()));
    await(f.db().writeSetting(QStringLiteral("last_play"),
                              QStringLiteral(R"({"key":"movie|m1","fav":false})")));
    await(resumeLast(f.playback(), f.db()));
    EXPECT_FALSE(f.playback().kind().has_value()) << "refused: nothing plays";
    // Three refusals in call order: the film and the channel from playItem may ask, the resumed
    // film may not.
    EXPECT_EQ(asked,
              (QList<std::pair<QString, bool>>{{"movie|m1", true}, {"live|c4", true}, {"movie|m1", false}}));

    allow = true;
    await(playItem(f.playback(), f.db(), channel, std::nullopt, log.screen()));
    EXPECT_EQ(f.playback().kind(), PlaybackKind::live);
    EXPECT_EQ(playingName(), QStringLiteral("Kanal 4"));
    // Cleared before asked and allow go out of scope, since the gate captures them by reference.
    f.playback().setPlayGate({});
}
