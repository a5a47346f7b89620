// The import service over a real store, the local provider and the local portal, wired to the portal
// client as the container wires them: what follows an import for each kind of caller, and what a
// failure leaves behind.
#include "PortalFixture.h"

#include "Store.h"
#include "UserListStore.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Long enough for a push started by mistake to reach the local portal.
constexpr int kPushWindowMs = 400;

struct Imports : PortalFixture {
    QStringList progress;
    QSignalSpy bumps{&revision, &CatalogRevision::changed};

    Imports() {
        // The portal accepts saves only from a device that said hello.
        EXPECT_TRUE(await(client.refresh()));
    }

    CatalogImporter::Progress recordProgress() {
        return [this](const QString& text) { progress << text; };
    }
    SourceConfig xtreamSource(const QString& name, const QString& password = QStringLiteral("pass")) const {
        SourceConfig config;
        config.kind = SourceKind::xtream;
        config.name = name;
        config.url = provider.base();
        config.username = QStringLiteral("user");
        config.password = password;
        return config;
    }
    SourceConfig m3uSource(const QString& name) const {
        SourceConfig config;
        config.kind = SourceKind::m3u;
        config.name = name;
        config.url = provider.base() + QStringLiteral("/list.m3u");
        return config;
    }
    Playlist stored(qint64 id) {
        const std::optional<Playlist> row = await(store.db().userLists().playlistById(id));
        EXPECT_TRUE(row.has_value());
        return row.value_or(Playlist{});
    }
    qsizetype saves() const { return portal.requests(QStringLiteral("playlist_save")).size(); }
};

TEST(PlaylistImports, WhatFollowsASuccessDependsOnWhoAsked) {
    // Each row: the caller, then what it must leave: revision bumps, pushes to the portal, the
    // stored "name|remote_id", the progress it reports first.
    struct Case {
        const char* caller;
        int bumps;
        qsizetype pushes;
        const char* row;
        const char* firstStep; // nullptr: no progress at all
    };
    const Case cases[] = {
        {"user save", 1, 1, "Anbieter|100", "Starte …"},
        // The portal has it already; a reload changes only the catalog.
        {"reload", 1, 0, "Anbieter|-", "Starte …"},
        // Never sent back; the sync reports its changes once, so the import leaves the revision alone.
        {"portal", 0, 0, "Anbieter|42", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        Imports f;
        const std::string caller = c.caller;
        std::optional<QCoro::Task<ImportOutcome>> running;
        if (caller == "user save") {
            running.emplace(
                f.imports.save(f.xtreamSource(QStringLiteral("Anbieter")), std::nullopt, f.recordProgress()));
        } else if (caller == "reload") {
            CatalogImporter importer(f.store.db());
            const qint64 id =
                await(importer.run(f.xtreamSource(QStringLiteral("Anbieter")), {}, std::nullopt)).playlistId;
            running.emplace(f.imports.reload(f.stored(id), f.recordProgress()));
        } else {
            running.emplace(
                f.imports.importFromPortal(f.xtreamSource(QStringLiteral("Anbieter")), 42, std::nullopt));
        }
        // The first step is reported before the caller has the task, so a screen is busy at once.
        EXPECT_EQ(f.progress.value(0), c.firstStep ? QString::fromUtf8(c.firstStep) : QString());

        const ImportOutcome outcome = await(std::move(*running));
        ASSERT_TRUE(outcome.summary.has_value()) << outcome.failure.toStdString();
        EXPECT_TRUE(outcome.failure.isEmpty());
        // A reload of the same account says that nothing changed.
        EXPECT_EQ(outcome.summary->describe(),
                  QStringLiteral("2 Sender · 2 Filme · 1 Serien") +
                      (caller == "reload" ? QStringLiteral(" · unverändert") : QString()));
        if (c.firstStep) {
            EXPECT_TRUE(f.progress.contains(QStringLiteral("Prüfe Zugangsdaten …")))
                << f.progress.join(" | ").toStdString();
        }
        EXPECT_EQ(f.bumps.size(), c.bumps);

        if (c.pushes > 0) {
            ASSERT_TRUE(waitUntil([&] { return f.saves() >= c.pushes; }));
        }
        QTest::qWait(kPushWindowMs);
        EXPECT_EQ(f.saves(), c.pushes);
        EXPECT_TRUE(waitUntil([&] { return f.playlistRows() == QStringList{QString::fromUtf8(c.row)}; }))
            << f.playlistRows().join(", ").toStdString();
    }
}

TEST(PlaylistImports, AnEditedPlaylistGoesToItsPortalCopyOncePerSave) {
    Imports f;
    const ImportOutcome added = await(f.imports.save(f.m3uSource(QStringLiteral("Liste")), std::nullopt, {}));
    ASSERT_TRUE(added.summary.has_value()) << added.failure.toStdString();
    ASSERT_TRUE(waitUntil([&] { return f.playlistRows() == QStringList{"Liste|100"}; }));

    const ImportOutcome edited =
        await(f.imports.save(f.m3uSource(QStringLiteral("Umbenannt")), added.summary->playlistId, {}));
    ASSERT_TRUE(edited.summary.has_value()) << edited.failure.toStdString();
    EXPECT_EQ(edited.summary->playlistId, added.summary->playlistId);
    ASSERT_TRUE(waitUntil([&] {
        return f.portal.playlists().value(100).value(QStringLiteral("name")).toString() == u"Umbenannt";
    }));
    QTest::qWait(kPushWindowMs);
    EXPECT_EQ(f.saves(), 2);
    EXPECT_EQ(f.portal.playlists().size(), 1) << "the portal copy is updated, not added again";
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).last().json.value("id").toInteger(), 100);
    EXPECT_EQ(f.bumps.size(), 2);
}

TEST(PlaylistImports, AFailureIsWordedForItsCallerAndChangesNothing) {
    // Each row: the caller, what goes wrong, the message.
    struct Case {
        const char* caller;
        const char* fault;
        const char* message;
    };
    const Case cases[] = {
        {"user save", "wrong password", "Benutzername oder Passwort falsch."},
        {"user save", "dead server", "Server nicht erreichbar – Internet und Host prüfen."},
        {"reload", "dead server", "Server nicht erreichbar – Internet und Host prüfen."},
        // In the background only the playlist is named.
        {"portal", "wrong password", "„Anbieter“ konnte nicht geladen werden."},
        {"portal", "dead server", "„Anbieter“ konnte nicht geladen werden."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.caller) + ", " + c.fault);
        Imports f;
        const qint64 kept = f.importLocally(QStringLiteral("Vorhanden"));
        const QStringList rowsBefore = f.playlistRows();
        const QStringList entriesBefore = f.store.column("SELECT name FROM media_items ORDER BY id");
        const std::string fault = c.fault;
        const std::string caller = c.caller;
        SourceConfig source =
            f.xtreamSource(QStringLiteral("Anbieter"),
                           fault == "wrong password" ? QStringLiteral("falsch") : QStringLiteral("pass"));
        if (fault == "dead server")
            source.url = QStringLiteral("http://127.0.0.1:1"); // nothing listens there

        ImportOutcome outcome;
        if (caller == "user save") {
            outcome = await(f.imports.save(source, std::nullopt, {}));
        } else if (caller == "reload") {
            Playlist row = f.stored(kept);
            row.url = QStringLiteral("http://127.0.0.1:1/list.m3u");
            outcome = await(f.imports.reload(row, {}));
        } else {
            outcome = await(f.imports.importFromPortal(source, 42, std::nullopt));
        }

        EXPECT_FALSE(outcome.summary.has_value());
        EXPECT_EQ(outcome.failure, QString::fromUtf8(c.message));
        EXPECT_EQ(f.bumps.size(), 0);
        EXPECT_EQ(f.playlistRows(), rowsBefore);
        EXPECT_EQ(f.store.column("SELECT name FROM media_items ORDER BY id"), entriesBefore);
        QTest::qWait(kPushWindowMs);
        EXPECT_EQ(f.saves(), 0);
    }
}

} // namespace

// The guides follow every import and then the clock: read again once 12 hours old, not before.
TEST(PlaylistImports, GuidesAreReadAfterAnImportAndAgainWhenTwelveHoursOld) {
    Imports f;
    qint64 now = 1797508800;
    GuideImportOptions options;
    options.clock = [&now] { return now; };
    f.imports.setGuideOptions(options);
    f.provider.setGuide(QStringLiteral("/xmltv.php"),
                        {"<?xml version=\"1.0\"?><tv><channel id=\"news1\"/><programme channel=\"news1\" "
                         "start=\"20261217110000 +0000\" stop=\"20261217130000 +0000\"><title>Mittag</title>"
                         "</programme></tv>",
                         true, true});
    const auto guideRequests = [&f] {
        qsizetype n = 0;
        for (const LocalProvider::Request& r : f.provider.requests())
            n += r.path == u"/xmltv.php";
        return n;
    };
    QSignalSpy refreshed(&f.imports, &PlaylistImports::guidesRefreshed);
    auto saving = f.imports.save(f.xtreamSource(QStringLiteral("Anbieter")), std::nullopt, {});
    const ImportOutcome outcome = await(std::move(saving));
    ASSERT_TRUE(outcome.summary);
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_EQ(refreshed.at(0).at(1).toStringList(), QStringList());
    EXPECT_EQ(guideRequests(), 1);
    const GuideNowNext shown =
        await(f.store.db().guide().nowNext(outcome.summary->playlistId, QStringLiteral("live|101"), now));
    ASSERT_TRUE(shown.now);
    EXPECT_EQ(shown.now->title, "Mittag");

    // Eleven hours later nothing is due; at twelve the guide is asked for again (and answers 304).
    now += 11 * 3600;
    await(f.imports.refreshDueGuides());
    QTest::qWait(200);
    EXPECT_EQ(guideRequests(), 1);
    now += 3600;
    await(f.imports.refreshDueGuides());
    ASSERT_TRUE(refreshed.wait(5000));
    EXPECT_EQ(guideRequests(), 2);
    EXPECT_FALSE(f.imports.guidesRefreshing());
}

// Each playlist refreshes as its schedule says, in the background and one at a time: at each start,
// every so many hours (24 unless set), or never. A list that did not change leaves the screens alone;
// a failure keeps the catalog and stays with the playlist for its settings row.
TEST(PlaylistImports, PlaylistsRefreshByThemselvesAsTheirScheduleSays) {
    Imports f;
    qint64 now = QDateTime::currentSecsSinceEpoch();
    f.imports.setClock([&now] { return now; });
    f.provider.setFile(QStringLiteral("/list.m3u"), "#EXTM3U\n#EXTINF:-1,Eins\nhttp://x/1.ts\n");
    const auto add = [&f](const QString& name) {
        auto saving = f.imports.save(f.m3uSource(name), std::nullopt, {});
        const ImportOutcome outcome = await(std::move(saving));
        EXPECT_TRUE(outcome.summary);
        return outcome.summary ? outcome.summary->playlistId : qint64(0);
    };
    const qint64 daily = add(QStringLiteral("Täglich"));
    const qint64 sixHours = add(QStringLiteral("Sechs Stunden"));
    const qint64 never = add(QStringLiteral("Nie"));
    const qint64 atStart = add(QStringLiteral("Beim Start"));
    f.imports.setRefreshEvery(sixHours, 6);
    f.imports.setRefreshEvery(never, kRefreshOff);
    f.imports.setRefreshEvery(atStart, kRefreshAtStart);
    QSignalSpy refreshed(&f.imports, &PlaylistImports::playlistRefreshed);
    const qsizetype bumps = f.bumps.size();
    const auto refreshedIds = [&refreshed] {
        QList<qint64> ids;
        for (const QList<QVariant>& args : std::as_const(refreshed))
            ids << args.at(0).toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    };

    const struct {
        qint64 later; // seconds on from the step before
        QList<qint64> refreshed;
    } steps[] = {
        {0, {atStart}},                 // the start: only the one that asks for it
        {60, {}},                       // once per start
        {6 * 3600, {sixHours}},         // six hours on
        {18 * 3600, {daily, sixHours}}, // a day on; never is never
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.later);
        now += step.later;
        refreshed.clear();
        await(f.imports.refreshDuePlaylists());
        EXPECT_EQ(refreshedIds(), step.refreshed);
        for (const QList<QVariant>& args : std::as_const(refreshed))
            EXPECT_EQ(args.at(1).toString(), QString());
    }
    EXPECT_FALSE(f.imports.playlistsRefreshing());
    EXPECT_EQ(f.stored(daily).refreshedAt, now);
    EXPECT_EQ(f.bumps.size(), bumps); // the same list each time: the screens stay as they are

    // The list breaks: the refresh fails, the catalog stays, the row says why.
    f.provider.setFile(QStringLiteral("/list.m3u"), "<html><body>Wartung</body></html>");
    now += 24 * 3600;
    refreshed.clear();
    await(f.imports.refreshDuePlaylists());
    EXPECT_EQ(refreshedIds(), (QList<qint64>{daily, sixHours}));
    const Playlist broken = f.stored(daily);
    EXPECT_EQ(broken.refreshError, QStringLiteral("Unter dem Link liegt keine M3U-Liste."));
    EXPECT_EQ(broken.refreshedAt, now);
    EXPECT_EQ(
        f.store.scalar("SELECT count(*) FROM media_items WHERE playlist_id = " + QByteArray::number(daily)),
        1);
    EXPECT_EQ(f.bumps.size(), bumps);
}
