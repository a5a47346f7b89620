/*
 * Tests PlayRequests, which takes a play request from a screen as a variant map, looks the entry
 * up in the store, may ask the screen for a start position through startPositionAsked, and emits
 * finished when the request is done. Each test drives the real Playback and store of a
 * PlayerFixture through the play helper, which waits for finished, then checks what Playback
 * plays. TearDown awaits a stop, so nothing is left playing when the fixture is destroyed.
 */
#include "PlayRequests.h"
#include "ItemSource.h"
#include "PlayerFixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

class PlayRequestsTest : public ::testing::Test {
protected:
    // Awaited, so playback has ended before plays and f are destroyed.
    void TearDown() override { await(f.playback().stop()); }

    // Sends a request as a screen does and waits until it has been carried out.
    void play(const MediaItem& item, const QVariant& live = {}, QObject* screen = nullptr) {
        // The spy exists before play() is called, so a finished emitted during the call is still
        // counted.
        QSignalSpy finished(&plays, &PlayRequests::finished);
        plays.play(ItemSource::toVariantMap(item), live, screen);
        // An ASSERT here returns only from this helper; the calling test goes on.
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    }

    PlayerFixture f;
    // Declared after f, so f is built first and plays gets pointers to its store and playback;
    // plays is destroyed before f.
    PlayRequests plays{&f.db(), &f.playback()};
};

TEST_F(PlayRequestsTest, TheWindowAnswersTheStartQuestion) {
    const QString key = QStringLiteral("movie|m1");
    // 150000 of 600000 ms saved, a position every case below expects to be asked about.
    await(f.db().userLists().saveProgress(key, 150000, 600000, std::nullopt));
    struct Case {
        double answer;
        bool plays;
    };
    // -1 dismisses the question and starts nothing; 0 plays from the start; 150000 plays and seeks
    // to 150 s.
    for (const Case c : {Case{-1, false}, Case{0, true}, Case{150000, true}}) {
        QList<QPair<double, QString>> asked;
        // The answer is given inside the signal, using the request id it carries, so the request
        // goes on at once.
        auto connection = QObject::connect(&plays, &PlayRequests::startPositionAsked, &plays,
                                           [&](int request, double positionMs, const QString& title) {
                                               asked.append({positionMs, title});
                                               plays.answerStartPosition(request, c.answer);
                                           });
        play(f.item(key));
        // Disconnected before the next case, whose lambda captures a different c.
        QObject::disconnect(connection);
        // Exactly one question per request, carrying the saved position and the entry's title.
        EXPECT_EQ(asked, (QList<QPair<double, QString>>{{150000.0, QStringLiteral("Film")}})) << c.answer;
        EXPECT_EQ(f.playback().kind().has_value(), c.plays) << c.answer;
        if (c.answer > 0) {
            // Position is in seconds: above 149 shows the seek to the answered 150 s.
            EXPECT_TRUE(waitUntil([&] { return f.position() > 149; }));
        }
        await(f.playback().stop());
    }
}

TEST_F(PlayRequestsTest, AScreenThatIsGoneGetsNoQuestionAndStartsNothing) {
    const QString key = QStringLiteral("movie|m1");
    await(f.db().userLists().saveProgress(key, 150000, 600000, std::nullopt));
    QSignalSpy asked(&plays, &PlayRequests::startPositionAsked);
    QSignalSpy finished(&plays, &PlayRequests::finished);
    auto screen = std::make_unique<QObject>();
    plays.play(ItemSource::toVariantMap(f.item(key)), {}, screen.get());
    // The entry is looked up in the store first; the screen closes meanwhile.
    screen.reset();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(f.playback().kind().has_value());
}

TEST_F(PlayRequestsTest, LiveChannelsPlayInTheListTheScreenShowed) {
    const QVariantMap live{{QStringLiteral("categoryId"), 1},
                           {QStringLiteral("sort"), int(SortMode::Az)},
                           {QStringLiteral("index"), 3},
                           {QStringLiteral("count"), 10},
                           {QStringLiteral("favorites"), false}};
    // Kanal 3 taken from category 1 sorted A–Z at place 3 of 10; the live context copies these
    // values.
    play(f.item(QStringLiteral("live|c3")), live);
    ASSERT_TRUE(f.playback().live().has_value());
    EXPECT_EQ(f.playback().live()->categoryId, 1);
    EXPECT_EQ(f.playback().live()->sort, SortMode::Az);
    EXPECT_EQ(f.playback().live()->index, 3);
    EXPECT_EQ(f.playback().live()->count, 10);

    // Without a list: the provider order of the channel's category.
    await(f.playback().stop());
    // Without a live map the provider order is used, in which c4 stands at place 4.
    play(f.item(QStringLiteral("live|c4")));
    ASSERT_TRUE(f.playback().live().has_value());
    EXPECT_EQ(f.playback().live()->sort, SortMode::Provider);
    EXPECT_EQ(f.playback().live()->index, 4);

    // An entry the store no longer has plays nothing.
    await(f.playback().stop());
    MediaItem gone = f.item(QStringLiteral("live|c4"));
    // An id the store does not have: the lookup finds nothing, yet finished is still emitted.
    gone.id = 987654;
    play(gone);
    EXPECT_FALSE(f.playback().kind().has_value());
}

} // namespace
