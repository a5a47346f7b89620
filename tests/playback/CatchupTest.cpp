#include "CatchupPlayback.h"
#include "ItemSource.h"
#include "LocalProvider.h"
#include "PlayActions.h"
#include "PlayRequests.h"
#include "PlayerFixture.h"

#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;
using namespace std::chrono_literals;

namespace {

constexpr qint64 kHour = 3600;

// An Xtream account on a local panel in Istanbul (UTC+3 all year) for a viewer in New York, with two
// archived channels: "Archiv" (501) has no XMLTV guide, so the panel lists its programmes;
// "Geführt" (502) has a stored guide. Both have the same day: two ended programmes of two minutes,
// one running now and one to come. The panel's archive answers only the exact start in its zone.
class CatchupTest : public ::testing::Test {
protected:
    CatchupTest() {
        const qint64 minute = QDateTime::currentSecsSinceEpoch() / 60 * 60;
        programmes = {
            {minute - 3 * kHour, minute - 3 * kHour + 120, QStringLiteral("Eins"), QStringLiteral("Erste"),
             true},
            {minute - 3 * kHour + 120, minute - 3 * kHour + 240, QStringLiteral("Zwei"), std::nullopt, true},
            {minute - 60, minute + kHour, QStringLiteral("Drei"), std::nullopt, false},
            {minute + kHour, minute + 2 * kHour, QStringLiteral("Vier"), std::nullopt, false},
        };
        const TestMedia& media = testMedia();
        provider.setStreamBody(QStringLiteral("/live/"), media.live);
        QList<LocalProvider::ArchivedProgramme> archive;
        for (const char* id : {"501", "502"}) {
            // The first programme of the listed channel is a film of three minutes, to resume within.
            archive.append({QString::fromLatin1(id), programmes[0].start, programmes[0].stop,
                            id == QByteArrayView("501") ? media.movie : media.episodes[0]});
            archive.append(
                {QString::fromLatin1(id), programmes[1].start, programmes[1].stop, media.episodes[1]});
            archive.append(
                {QString::fromLatin1(id), programmes[2].start, programmes[2].stop, media.episodes[2]});
        }
        provider.setArchive(QStringLiteral("Europe/Istanbul"), archive);
        QByteArray listed = "{\"epg_listings\":[";
        for (const CatchupProgramme& p : programmes)
            listed += "{\"title\":\"" + p.title.toUtf8().toBase64() + "\",\"start_timestamp\":\"" +
                      QByteArray::number(p.start) + "\",\"stop_timestamp\":\"" + QByteArray::number(p.stop) +
                      "\",\"has_archive\":" + (p.archived ? "1" : "0") + "},";
        listed.chop(1);
        provider.setBody(QStringLiteral("get_simple_data_table"), listed + "]}");

        const QByteArray base = provider.base().toUtf8();
        QByteArray sql =
            "INSERT INTO playlists (id, name, kind, url, username, password, server_time_zone) "
            "VALUES (2, 'X', 'xtream', '" +
            base +
            "', 'user', 'pass', 'Europe/Istanbul');"
            "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
            "(5, 2, 'live', '5', 'Archiv', 0);"
            "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
            "stream_url, external_id, sort_index, catchup_mode, catchup_days) VALUES "
            "(50, 2, 5, 'live', 'Archiv', 'archiv', '" +
            base +
            "/live/user/pass/501.ts', '501', 0, 'xc', 3),"
            "(51, 2, 5, 'live', 'Geführt', 'geführt', '" +
            base +
            "/live/user/pass/502.ts', '502', 1, 'xc', 3);"
            "INSERT INTO guide_sources (id, playlist_id, origin, url, position, generation) VALUES "
            "(1, 2, 'user', 'http://guide.example/g.xml', 0, 1);"
            "INSERT INTO guide_channels (id, source_id, generation, channel_id, names) VALUES "
            "(1, 1, 1, 'g502', 'Geführt');"
            "INSERT INTO guide_matches (playlist_id, item_key, channel_ref) VALUES (2, 'live|502', 1);";
        for (const CatchupProgramme& p : programmes)
            sql += "INSERT INTO guide_programmes (channel_ref, start, stop, title) VALUES (1, " +
                   QByteArray::number(p.start) + ", " + QByteArray::number(p.stop) + ", '" +
                   p.title.toUtf8() + "');";
        f.store.exec(sql);
        await(f.db().fillItemKeys());
        listedChannel = f.item(QStringLiteral("live|501"));
        guidedChannel = f.item(QStringLiteral("live|502"));
    }
    void TearDown() override { await(f.playback().stop()); }

    // The panel's own writing of a start: Istanbul is three hours ahead of UTC all year.
    static QString serverStart(qint64 start) {
        return QDateTime::fromSecsSinceEpoch(start + 3 * kHour, QTimeZone::utc())
            .toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
    }
    static QString archivePath(const CatchupProgramme& p, const char* id) {
        return QStringLiteral("/timeshift/user/pass/%1/%2/%3.ts")
            .arg((p.stop - p.start + 59) / 60)
            .arg(serverStart(p.start), QLatin1String(id));
    }
    // The archive's answers in the order asked (a player may ask a path again; each counts once).
    QStringList archiveRequests() const {
        QStringList out;
        for (const LocalProvider::Request& r : provider.requests()) {
            if (r.path.startsWith(u"/timeshift/") && !out.contains(r.path))
                out.append(r.path);
        }
        return out;
    }
    int listRequests() const {
        int n = 0;
        for (const LocalProvider::Request& r : provider.requests())
            n += r.query.value(QStringLiteral("action")) == u"get_simple_data_table" ? 1 : 0;
        return n;
    }
    QString programmeTitle() {
        return f.playback().catchup() ? f.playback().catchup()->programme.title : QString();
    }

    // Set first: every time the player writes is written in the server's zone, not in this one.
    ViewerZone viewer{"America/New_York"};
    LocalProvider provider;
    PlayerFixture f;
    QList<CatchupProgramme> programmes;
    MediaItem listedChannel;
    MediaItem guidedChannel;
};

} // namespace

// What follows a programme that played to its end, judged at a fixed time.
TEST(CatchupFollow, TheNextProgrammeOfTheArchiveOrLive) {
    constexpr qint64 now = 100000;
    const CatchupProgramme played{now - 7200, now - 3600, QStringLiteral("Gespielt"), std::nullopt, true};
    const auto next = [](qint64 start, qint64 stop, bool archived = true) {
        return CatchupProgramme{start, stop, QStringLiteral("Danach"), std::nullopt, archived};
    };
    const struct {
        const char* name;
        CatchupProgramme played;
        std::optional<CatchupProgramme> next;
        bool follows;
    } cases[] = {
        {"an ended one follows", played, next(now - 3600, now - 1800), true},
        {"after a gap too", played, next(now - 3000, now - 1800), true},
        {"the running one follows from its start", played, next(now - 3600, now + 1800), true},
        {"the running one even when the panel marks no recording", played,
         next(now - 3600, now + 1800, false), true},
        {"an ended one the panel keeps no recording of: live", played, next(now - 3600, now - 1800, false),
         false},
        {"nothing known after it: live", played, std::nullopt, false},
        {"the next one has not begun: live", played, next(now + 60, now + 1800), false},
        {"the played one still runs (its recording reached now): live",
         CatchupProgramme{now - 600, now + 600, QStringLiteral("Läuft"), std::nullopt, true},
         next(now + 600, now + 1800), false},
        {"a list out of order names an earlier one: live", played, next(now - 9000, now - 7200), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(programmeAfter(c.played, c.next, now), c.follows ? c.next : std::nullopt);
    }
}

// The whole day of one channel from the archive, for a channel the panel lists and for one with a
// stored guide: each programme plays over its own length like a film, and at its end the next one
// follows (the running one from its start), and after the running one the live channel.
TEST_F(CatchupTest, AProgrammeGoesOnIntoTheNextOfTheArchiveThenLive) {
    const struct {
        const char* name;
        MediaItem channel;
        const char* id;
        std::chrono::milliseconds startAt; // near the end of the first programme's three-minute film
        int listRequests;
    } cases[] = {
        {"listed by the panel", listedChannel, "501", 177000ms, 2},
        {"from the stored guide", guidedChannel, "502", 0ms, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int listed = listRequests();
        const int asked = int(archiveRequests().size());
        ASSERT_TRUE(await(f.playback().playCatchup(c.channel, programmes[0], c.startAt)));
        EXPECT_EQ(f.playback().kind(), PlaybackKind::catchup);
        EXPECT_EQ(f.playback().kindName(), QStringLiteral("catchup"));
        EXPECT_EQ(f.playback().title(), QStringLiteral("Eins · ") + c.channel.name);
        EXPECT_EQ(f.playback().programmeMap().value(QStringLiteral("title")).toString(),
                  QStringLiteral("Eins"));
        EXPECT_FALSE(f.playback().canRestart());

        // The seek bar's length is the programme's recording, not a live stream's.
        ASSERT_TRUE(waitUntil([&] { return f.playback().player()->duration() > 1; }, 10000));
        ASSERT_TRUE(waitUntil([&] { return programmeTitle() == u"Zwei"; }, 15000));
        EXPECT_EQ(f.playback().title(), QStringLiteral("Zwei · ") + c.channel.name);
        ASSERT_TRUE(waitUntil([&] { return programmeTitle() == u"Drei"; }, 15000));
        ASSERT_TRUE(waitUntil([&] { return f.playback().kind() == PlaybackKind::live; }, 15000));
        EXPECT_EQ(f.playback().item()->id, c.channel.id);
        // Back in live, within the channel's category.
        ASSERT_TRUE(f.playback().live().has_value());
        EXPECT_EQ(f.playback().live()->categoryId, 5);
        EXPECT_TRUE(f.playback().canRestart());

        EXPECT_EQ(archiveRequests().mid(asked),
                  (QStringList{archivePath(programmes[0], c.id), archivePath(programmes[1], c.id),
                               archivePath(programmes[2], c.id)}));
        // The panel is asked for its list only for the channel without a guide, once per step.
        EXPECT_EQ(listRequests() - listed, c.listRequests);
        await(f.playback().stop());
    }
}

// A programme resumes like a film, under its own key: the channel's live plays keep none, and another
// programme of the same channel has its own.
TEST_F(CatchupTest, AProgrammeResumesWhereItWasLeft) {
    struct Screen {
        QList<std::pair<qint64, QString>> questions;
        QStringList hints;
        PlayItemScreen hooks() {
            PlayItemScreen s;
            s.askStartPosition =
                [this](std::chrono::milliseconds position,
                       QString title) -> QCoro::Task<std::optional<std::chrono::milliseconds>> {
                questions.append({position.count(), title});
                co_return position;
            };
            s.showHint = [this](const QString& text) { hints.append(text); };
            return s;
        }
    } screen;

    const QString key = catchupHistoryKey(listedChannel, programmes[0].start);
    EXPECT_NE(key, catchupHistoryKey(listedChannel, programmes[1].start));
    EXPECT_NE(key, catchupHistoryKey(guidedChannel, programmes[0].start));
    // Nothing stored: it starts from its beginning without a question.
    await(playCatchup(f.playback(), f.db(), listedChannel, programmes[0], screen.hooks()));
    EXPECT_TRUE(screen.questions.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return f.position() > 0.5; }, 10000));
    await(f.playback().seekRelative(130s));
    ASSERT_TRUE(waitUntil([&] { return f.position() > 130; }, 10000));
    await(f.playback().stop());
    const std::optional<HistoryEntry> saved = await(f.db().userLists().historyFor(key));
    ASSERT_TRUE(saved.has_value());
    EXPECT_GE(saved->positionMs, 130000);
    EXPECT_FALSE(await(f.db().userLists().historyFor(QStringLiteral("live|501"))).has_value());

    // Opened again: the question, and the position it was left at.
    await(playCatchup(f.playback(), f.db(), listedChannel, programmes[0], screen.hooks()));
    ASSERT_EQ(screen.questions.size(), 1);
    EXPECT_EQ(screen.questions[0].first, saved->positionMs);
    EXPECT_EQ(screen.questions[0].second, QStringLiteral("Eins · Archiv"));
    ASSERT_TRUE(waitUntil([&] { return f.position() > 129; }, 10000));

    // A programme beyond the channel's three archive days is not asked for.
    const CatchupProgramme old{programmes[0].start - 4 * 86400, programmes[0].stop - 4 * 86400,
                               QStringLiteral("Alt"), std::nullopt, true};
    const int asked = int(archiveRequests().size());
    await(playCatchup(f.playback(), f.db(), listedChannel, old, screen.hooks()));
    EXPECT_EQ(screen.hints, QStringList{QStringLiteral("Diese Sendung ist nicht im Archiv des Senders.")});
    EXPECT_EQ(programmeTitle(), QStringLiteral("Eins")) << "what played plays on";
    EXPECT_EQ(archiveRequests().size(), asked);
}

// The running programme of a live channel with an archive restarts from its beginning, by the
// player's request as the restart button and key make it; channels without an archive cannot.
TEST_F(CatchupTest, TheRunningProgrammeRestartsFromItsBeginning) {
    PlayRequests plays(&f.db(), &f.playback());
    QSignalSpy flashed(&plays, &PlayRequests::flashRequested);
    QSignalSpy finished(&plays, &PlayRequests::finished);
    const LiveContext list{5, SortMode::Provider, 1, 2, false};
    const struct {
        MediaItem channel;
        const char* id;
    } cases[] = {{guidedChannel, "502"}, {listedChannel, "501"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const MediaItem& channel = c.channel;
        const char* id = c.id;
        await(f.playback().playLive(channel, list.at(channel.id == 51 ? 1 : 0)));
        EXPECT_TRUE(f.playback().canRestart());
        finished.clear();
        plays.restartProgramme();
        ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
        EXPECT_EQ(f.playback().kind(), PlaybackKind::catchup);
        EXPECT_EQ(programmeTitle(), QStringLiteral("Drei"));
        EXPECT_EQ(flashed.last().at(0).toString(), QStringLiteral("Drei · ") + channel.name);
        ASSERT_TRUE(waitUntil([&] { return archiveRequests().contains(archivePath(programmes[2], id)); }));
        // The recording reaches the present: live again, in the list it was restarted from.
        ASSERT_TRUE(waitUntil([&] { return f.playback().kind() == PlaybackKind::live; }, 15000));
        EXPECT_EQ(f.playback().item()->id, channel.id);
        EXPECT_EQ(f.playback().live()->index, channel.id == 51 ? 1 : 0);
    }

    // A channel without an archive keeps playing live and says why nothing happened.
    await(
        f.playback().playLive(f.item(QStringLiteral("live|c0")), LiveContext{1, SortMode::Provider, 0, 10}));
    EXPECT_FALSE(f.playback().canRestart());
    finished.clear();
    plays.restartProgramme();
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(f.playback().kind(), PlaybackKind::live);
    EXPECT_EQ(flashed.last().at(0).toString(),
              QStringLiteral("Diese Sendung lässt sich nicht von vorn abspielen."));
}

// The guide screen's call: the channel as QML holds it, the programme's times and texts.
TEST_F(CatchupTest, AScreenStartsAProgrammeByTheChannelsMap) {
    PlayRequests plays(&f.db(), &f.playback());
    QSignalSpy finished(&plays, &PlayRequests::finished);
    QSignalSpy hints(&plays, &PlayRequests::hintRequested);
    plays.playCatchup(ItemSource::toVariantMap(guidedChannel), double(programmes[1].start),
                      double(programmes[1].stop), QStringLiteral("Zwei"), QStringLiteral("Zweite"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(f.playback().kind(), PlaybackKind::catchup);
    EXPECT_EQ(f.playback().programmeMap().value(QStringLiteral("description")).toString(),
              QStringLiteral("Zweite"));
    EXPECT_EQ(f.playback().programmeMap().value(QStringLiteral("start")).toDateTime().toSecsSinceEpoch(),
              programmes[1].start);
    ASSERT_TRUE(waitUntil([&] { return archiveRequests().contains(archivePath(programmes[1], "502")); }));

    // The programme asked for again plays on, in the big player; its channel asked for goes live
    // (the channel does not play yet: no big player over the recording).
    QSignalSpy fullscreen(&plays, &PlayRequests::fullscreenRequested);
    finished.clear();
    plays.playCatchup(ItemSource::toVariantMap(guidedChannel), double(programmes[1].start),
                      double(programmes[1].stop), QStringLiteral("Zwei"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(fullscreen.count(), 1);
    finished.clear();
    plays.play(ItemSource::toVariantMap(guidedChannel));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    EXPECT_EQ(f.playback().kind(), PlaybackKind::live);
    EXPECT_EQ(f.playback().item()->id, guidedChannel.id);
    EXPECT_EQ(fullscreen.count(), 1);

    // A programme to come is in no archive.
    finished.clear();
    plays.playCatchup(ItemSource::toVariantMap(guidedChannel), double(programmes[3].start),
                      double(programmes[3].stop), QStringLiteral("Vier"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() > 0; }));
    ASSERT_EQ(hints.count(), 1);
    EXPECT_EQ(hints.last().at(0).toString(),
              QStringLiteral("Diese Sendung ist nicht im Archiv des Senders."));
}
