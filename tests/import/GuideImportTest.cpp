#include "LocalProvider.h"
#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "GuideImporter.h"
#include "GuideQueries.h"
#include "Store.h"

#include <QDateTime>

#include "GzipFixture.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Fixed "now" of these tests: 2026-12-17 12:00 UTC.
constexpr qint64 kNow = 1797508800;

QByteArray at(qint64 secs) {
    return QDateTime::fromSecsSinceEpoch(secs, Qt::UTC).toString(QStringLiteral("yyyyMMddhhmmss")).toUtf8() +
           " +0000";
}

QByteArray programme(const char* channel, qint64 start, qint64 stop, const char* title) {
    return QByteArray("<programme channel=\"") + channel + "\" start=\"" + at(start) + "\" stop=\"" +
           at(stop) + "\"><title>" + title + "</title></programme>\n";
}

// The provider's live channels are "News One" (guide id news1), "Sport Two" and "No id" (neither).
// News One matches by id (written differently), Sport Two by a display name with marks.
QByteArray guide(const char* titleNow = "Nachrichten") {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
                      "<channel id=\" NEWS1 \"><display-name>Nachrichten Eins</display-name></channel>\n"
                      "<channel id=\"sport.two\"><display-name>DE: Sport Two HD</display-name></channel>\n"
                      "<channel id=\"other\"><display-name>Anderer</display-name></channel>\n") +
           programme("NEWS1", kNow - 1800, kNow + 1800, titleNow) +
           programme("NEWS1", kNow + 1800, kNow + 3600, "Wetter") +
           programme("sport.two", kNow - 600, kNow + 600, "Fussball") +
           programme("other", kNow - 600, kNow + 600, "Nie gezeigt") +
           // Outside the window (more than 14 days ahead): not kept.
           programme("NEWS1", kNow + 15 * 86400, kNow + 15 * 86400 + 600, "Zu weit") + "</tv>\n";
}

struct GuideWorld {
    LocalProvider provider;
    StoreFixture f;
    qint64 playlistId = 0;

    GuideWorld() {
        provider.setGuide(QStringLiteral("/xmltv.php"), {guide(), true, true});
        SourceConfig config{SourceKind::xtream,     QString(), provider.base(), QStringLiteral("user"),
                            QStringLiteral("pass"), QString()};
        CatalogImporter importer(f.db());
        playlistId = await(importer.run(config, {}, std::nullopt)).playlistId;
    }
    GuideRefreshSummary refresh(qint64 batchBytes = qint64(8) << 20) {
        GuideImportOptions options;
        options.timeoutMs = 10000;
        options.clock = [] { return kNow; };
        options.batchBytes = batchBytes;
        GuideImporter importer(f.db(), options);
        return await(importer.refreshPlaylist(playlistId));
    }
    QString nowTitle(const QString& key) {
        const GuideNowNext nn = await(f.db().guide().nowNext(playlistId, key, kNow));
        return nn.now ? nn.now->title : QStringLiteral("-");
    }
    QStringList guideRequests() {
        QStringList out;
        for (const LocalProvider::Request& r : provider.requests()) {
            if (r.path == u"/xmltv.php") {
                const auto etag = r.headers.find("If-None-Match");
                out << (etag == r.headers.end() ? QStringLiteral("plain") : QStringLiteral("conditional"));
            }
        }
        return out;
    }
};

} // namespace

TEST(GuideImport, AnAccountsGuideIsReadMatchedAndShown) {
    GuideWorld w;
    const GuideRefreshSummary summary = w.refresh();
    EXPECT_EQ(summary.loaded, 1);
    EXPECT_TRUE(summary.failures.isEmpty()) << summary.failures.join(u'|').toStdString();
    // The account travels with the guide's request, as the panel asks.
    const auto requests = w.provider.requests();
    const auto guideRequest = std::find_if(requests.cbegin(), requests.cend(),
                                           [](const auto& r) { return r.path == u"/xmltv.php"; });
    ASSERT_NE(guideRequest, requests.cend());
    EXPECT_EQ(guideRequest->query.value("username"), "user");
    EXPECT_EQ(guideRequest->query.value("password"), "pass");

    EXPECT_EQ(w.nowTitle("live|101"), "Nachrichten");
    EXPECT_EQ(w.nowTitle("live|102"), "Fussball");
    const GuideNowNext news = await(w.f.db().guide().nowNext(w.playlistId, "live|101", kNow));
    ASSERT_TRUE(news.next);
    EXPECT_EQ(news.next->title, "Wetter");
    EXPECT_EQ(await(w.f.db().guide().current({}, kNow)).size(), 0);
    EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_matches"), 2);
    // Only matched channels and the window are kept.
    EXPECT_EQ(w.f.column("SELECT channel_id FROM guide_channels ORDER BY channel_id"),
              (QStringList{"NEWS1", "sport.two"}));
    EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_programmes"), 3);
}

// Past programmes are kept as far back as the playlist's archives reach (the largest of its live
// entries', a week where an archive does not say), at least one day, so that every archived programme
// can be found and played.
TEST(GuideImport, PastProgrammesAreKeptAsFarBackAsTheArchivesReach) {
    constexpr qint64 kDay = 86400;
    QByteArray past = QByteArray("<?xml version=\"1.0\"?>\n<tv>\n<channel id=\"news1\"/>\n") +
                      programme("news1", kNow - 8 * kDay, kNow - 8 * kDay + 3600, "Acht") +
                      programme("news1", kNow - 4 * kDay, kNow - 4 * kDay + 3600, "Vier") +
                      programme("news1", kNow - 2 * kDay, kNow - 2 * kDay + 3600, "Zwei") +
                      programme("news1", kNow - 3600, kNow + 3600, "Jetzt") + "</tv>\n";
    const struct {
        const char* name;
        const char* archives; // SQL that sets the entries' archives
        QStringList kept;
    } cases[] = {
        {"no archive: one day", "", {"Jetzt"}},
        {"three days on the channel",
         "UPDATE media_items SET catchup_mode = 'xc', catchup_days = 3 WHERE "
         "external_id = '101'",
         {"Zwei", "Jetzt"}},
        {"the largest of the playlist's, from another channel",
         "UPDATE media_items SET catchup_mode = 'xc', catchup_days = 1 WHERE external_id = '101';"
         "UPDATE media_items SET catchup_mode = 'xc', catchup_days = 5 WHERE external_id = '102'",
         {"Vier", "Zwei", "Jetzt"}},
        {"an archive that does not say: a week",
         "UPDATE media_items SET catchup_mode = 'shift', catchup_days = NULL WHERE external_id = '102'",
         {"Vier", "Zwei", "Jetzt"}},
        {"an archive of no days counts as none",
         "UPDATE media_items SET catchup_mode = 'xc', catchup_days = 0 WHERE external_id = '101'",
         {"Jetzt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuideWorld w;
        w.provider.setGuide(QStringLiteral("/xmltv.php"), {past, true, true});
        if (*c.archives)
            w.f.exec(c.archives);
        EXPECT_EQ(w.refresh().loaded, 1);
        EXPECT_EQ(w.f.column("SELECT title FROM guide_programmes ORDER BY start"), c.kept);
    }
}

TEST(GuideImport, AnUnchangedGuideWritesNothing) {
    GuideWorld w;
    w.refresh();
    const qint64 commits = await(
        w.f.db().run([](SqlConnection& c) { return c.commitsWriting(QStringLiteral("guide_programmes")); }));
    // The server answers 304 to the stored validators.
    EXPECT_EQ(w.refresh().unchanged, 1);
    // A server without validators sends the same bytes again: the digest tells.
    w.provider.setGuide(QStringLiteral("/xmltv.php"), {guide(), false, true});
    EXPECT_EQ(w.refresh().unchanged, 1);
    EXPECT_EQ(w.guideRequests(), (QStringList{"plain", "conditional", "conditional"}));
    EXPECT_EQ(await(w.f.db().run(
                  [](SqlConnection& c) { return c.commitsWriting(QStringLiteral("guide_programmes")); })),
              commits);
    // Changed bytes are read and replace the guide.
    w.provider.setGuide(QStringLiteral("/xmltv.php"), {guide("Tagesschau"), true, true});
    EXPECT_EQ(w.refresh().loaded, 1);
    EXPECT_EQ(w.nowTitle("live|101"), "Tagesschau");
    EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_programmes"), 3);
}

// Bad answers: a sentence stored with the source, the previous guide kept, nothing left behind.
TEST(GuideImport, ABadAnswerKeepsThePreviousGuide) {
    const QByteArray packed = gzip(guide("Anders"));
    const struct {
        const char* name;
        QByteArray body;
        const char* message;
    } cases[] = {
        {"garbage", "\x01\x02 not a guide at all", "Programmführer"},
        {"html", "<!DOCTYPE html><html><body>Login</body></html>", "Webseite"},
        {"cut gzip", packed.first(packed.size() / 2), "bricht vorzeitig ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GuideWorld w;
        w.refresh();
        w.provider.setGuide(QStringLiteral("/xmltv.php"), {c.body, false, true});
        const GuideRefreshSummary summary = w.refresh();
        ASSERT_EQ(summary.failures.size(), 1);
        EXPECT_EQ(w.nowTitle("live|101"), "Nachrichten");
        EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_programmes"), 3);
        EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_channels"), 2);
        const QStringList errors = w.f.column("SELECT COALESCE(error, '') FROM guide_sources");
        ASSERT_EQ(errors.size(), 1);
        EXPECT_EQ(errors[0], summary.failures[0]);
        EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.message))) << errors[0].toStdString();
    }
    // A wrong account: the panel refuses, the user learns why.
    GuideWorld w;
    w.provider.setAccount(QStringLiteral("user"), QStringLiteral("other"));
    const GuideRefreshSummary refused = w.refresh();
    ASSERT_EQ(refused.failures.size(), 1);
    EXPECT_TRUE(refused.failures[0].contains(QStringLiteral("Zugang abgelehnt")))
        << refused.failures[0].toStdString();
}

// A guide handed to the store in many batches: a channel listed out of time order is repaired in the
// store, and a large guide whose bytes did not change leaves the stored one as it was.
TEST(GuideImport, AGuideWrittenInBatchesComesOutAsRead) {
    GuideWorld w;
    const QByteArray late = QByteArray("<?xml version=\"1.0\"?>\n<tv>\n<channel id=\"news1\"/>\n") +
                            programme("news1", kNow - 3600, kNow - 1800, "Eins") +
                            programme("news1", kNow + 1800, kNow + 3600, "Vier") +
                            programme("news1", kNow + 3600, kNow + 5400, "Fuenf") +
                            programme("sport.two", kNow, kNow + 600, "x") +
                            // Out of order, after later ones were handed on: runs into "Vier".
                            programme("news1", kNow - 1800, kNow + 2400, "Zwei") + "</tv>\n";
    w.provider.setGuide(QStringLiteral("/xmltv.php"), {late, false, true});
    EXPECT_EQ(w.refresh(1).loaded, 1);
    EXPECT_EQ(
        w.f.column("SELECT title || ' ' || (start - 1797508800) || ' ' || (stop - 1797508800) FROM "
                   "guide_programmes p JOIN guide_channels c ON c.id = p.channel_ref WHERE c.channel_id = "
                   "'news1' ORDER BY start"),
        (QStringList{"Eins -3600 -1800", "Zwei -1800 1800", "Vier 1800 3600", "Fuenf 3600 5400"}));
    const QStringList stored = w.f.column("SELECT generation || ' ' || loaded_at FROM guide_sources");
    EXPECT_EQ(w.refresh(1).unchanged, 1);
    EXPECT_EQ(w.f.column("SELECT generation || ' ' || loaded_at FROM guide_sources"), stored);
    EXPECT_EQ(w.f.scalar("SELECT count(*) FROM guide_programmes"), 4);
    EXPECT_EQ(w.f.scalar("SELECT count(DISTINCT generation) FROM guide_channels"), 1);
}
