// An import is one transaction: whatever step it is stopped at (a failure, or the process killed),
// the store holds the previous state whole, or the new catalog complete.

#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "M3uParser.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace koru42;
using namespace koru42::test;

namespace {

constexpr ImportStep kSteps[] = {ImportStep::catalogSaved, ImportStep::demoRemoved, ImportStep::keysFilled,
                                 ImportStep::entriesMarked, ImportStep::remoteIdRecorded};

const char* stepName(ImportStep step) {
    switch (step) {
    case ImportStep::catalogSaved:
        return "catalogSaved";
    case ImportStep::demoRemoved:
        return "demoRemoved";
    case ImportStep::keysFilled:
        return "keysFilled";
    case ImportStep::entriesMarked:
        return "entriesMarked";
    case ImportStep::remoteIdRecorded:
        return "remoteIdRecorded";
    }
    return "?";
}

SourceConfig source() {
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = QStringLiteral("Liste");
    config.url = QStringLiteral("http://lists.example/tv.m3u");
    return config;
}

// Two live groups and a movie; `withNew` adds a group with a channel the provider brought since.
QByteArray list(bool withNew) {
    QByteArray text = "#EXTM3U\n"
                      "#EXTINF:-1 tvg-id=\"ard\" group-title=\"Nachrichten\",Das Erste\nhttp://x/live/1.ts\n"
                      "#EXTINF:-1 tvg-id=\"s1\" group-title=\"Sport\",Sport Eins\nhttp://x/live/2.ts\n"
                      "#EXTINF:-1 group-title=\"Kino\",Film\nhttp://x/movie/5.mkv\n";
    if (withNew)
        text += "#EXTINF:-1 tvg-id=\"neu\" group-title=\"Neu Hier\",Neuer Kanal\nhttp://x/live/9.ts\n";
    return text;
}

// Everything an import touches, as text: playlists with their portal id, entries with their keys,
// hidden and seen marks, the demo's setting.
QStringList stateOf(StoreFixture& f) {
    QStringList state;
    state << f.column("SELECT 'playlist ' || id || '|' || name || '|' || kind || '|' || "
                      "COALESCE(remote_id, '-') FROM playlists ORDER BY id");
    state << f.column("SELECT 'entries ' || kind || ' ' || count(*) || ' without key ' || "
                      "sum(item_key IS NULL) FROM media_items GROUP BY kind ORDER BY kind");
    state << f.column("SELECT 'entry ' || name || '|' || item_key FROM media_items WHERE playlist_id IN "
                      "(SELECT id FROM playlists WHERE kind <> 'demo') ORDER BY kind, sort_index");
    state << f.column("SELECT 'category ' || kind || '|' || name FROM categories ORDER BY sort_index");
    state << f.column(
        "SELECT 'hidden category ' || name || '|' || is_new FROM hidden_categories ORDER BY name");
    state << f.column("SELECT 'hidden channel ' || item_key || '|' || is_new FROM hidden_channels ORDER BY "
                      "item_key");
    state << f.column("SELECT 'seen ' || count(*) FROM seen_entries");
    state << f.column("SELECT 'setting ' || setting_key || '=' || setting_value FROM settings ORDER BY "
                      "setting_key");
    return state;
}

// The file and its rollback journal as they are on disk at this moment: what a process killed now
// leaves behind. SQLite's pages still in memory are not in it, just as after a kill.
void copyCrashImage(const QString& path, const QString& dir) {
    QDir().mkpath(dir);
    for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
        if (QFile::exists(path + suffix))
            QFile::copy(path + suffix, dir + QStringLiteral("/katalog.sqlite") + suffix);
    }
}

struct StepFailure : std::runtime_error {
    StepFailure() : std::runtime_error("stopped between two steps") {}
};

// Runs one import with the portal id 42; `stopAt` makes it fail after that step; every step leaves a
// crash image in `images` (by step).
void runImport(StoreFixture& f, std::optional<qint64> playlistId, bool withNew,
               std::optional<ImportStep> stopAt, const TempDir& images) {
    ImportOptions options;
    options.remoteId = 42;
    options.afterStep = [stopAt, &images](ImportStep step, SqlConnection& c) {
        copyCrashImage(c.path(), images.file(QString::fromUtf8(stepName(step))));
        if (stopAt == step)
            throw StepFailure();
    };
    CatalogImporter importer(f.db(), options);
    auto catalog = parseM3u(QByteArrayView(list(withNew)));
    await(importer.importParsed(source(), catalog, {}, playlistId));
}

// What the store looks like after the first import, and a re-import of the same playlist with its
// user settings and a portal id of its own.
struct Scenario {
    const char* name;
    bool reimport;
};

void prepare(StoreFixture& f, const Scenario& scenario, qint64& playlistId) {
    await(f.db().ensureDemoCatalog());
    if (!scenario.reimport)
        return;
    CatalogImporter importer(f.db());
    auto catalog = parseM3u(QByteArrayView(list(false)));
    playlistId = await(importer.importParsed(source(), catalog, {}, std::nullopt)).playlistId;
    f.exec("UPDATE playlists SET remote_id = 77");
    await(f.db().curation().setChannelsHidden({QStringLiteral("live|s1")}, true));
}

} // namespace

TEST(ImportAtomicity, AFailureAfterAnyStepLeavesThePreviousStateWhole) {
    for (const Scenario scenario : {Scenario{"first import", false}, Scenario{"re-import", true}}) {
        for (const ImportStep stopAt : kSteps) {
            SCOPED_TRACE(std::string(scenario.name) + ", stopped after " + stepName(stopAt));
            StoreFixture f;
            qint64 playlistId = 0;
            prepare(f, scenario, playlistId);
            const QStringList before = stateOf(f);
            TempDir images;
            EXPECT_THROW(runImport(f, scenario.reimport ? std::optional(playlistId) : std::nullopt, true,
                                   stopAt, images),
                         StepFailure);
            EXPECT_EQ(stateOf(f), before);
        }
    }
}

TEST(ImportAtomicity, AProcessKilledBetweenAnyTwoStepsLeavesThePreviousStateWhole) {
    for (const Scenario scenario : {Scenario{"first import", false}, Scenario{"re-import", true}}) {
        SCOPED_TRACE(scenario.name);
        StoreFixture f;
        qint64 playlistId = 0;
        prepare(f, scenario, playlistId);
        const QStringList before = stateOf(f);
        TempDir images;
        runImport(f, scenario.reimport ? std::optional(playlistId) : std::nullopt, true, std::nullopt,
                  images);

        // The import went through whole: demo gone, every key filled, the portal id kept, and only
        // what the provider added is hidden and new (a first import hides nothing).
        const QStringList after = stateOf(f);
        EXPECT_TRUE(after.contains(QStringLiteral("playlist ") +
                                   QString::number(scenario.reimport ? playlistId : 2) +
                                   QStringLiteral("|Liste|m3u|42")));
        EXPECT_TRUE(after.contains(QStringLiteral("entries live 3 without key 0")));
        EXPECT_TRUE(after.contains(QStringLiteral("setting had_real_playlist=1")));
        EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists WHERE kind = 'demo'"), 0);
        EXPECT_EQ(f.column("SELECT name || '|' || is_new FROM hidden_categories"),
                  scenario.reimport ? QStringList{"Neu Hier|1"} : QStringList{});
        EXPECT_EQ(f.column("SELECT item_key || '|' || is_new FROM hidden_channels ORDER BY item_key"),
                  scenario.reimport ? (QStringList{"live|neu|1", "live|s1|0"}) : QStringList{});

        // Each crash image opens as the state before the import.
        for (const ImportStep step : kSteps) {
            SCOPED_TRACE(std::string("killed after ") + stepName(step));
            const QString image = images.file(QString::fromUtf8(stepName(step)));
            ASSERT_TRUE(QFile::exists(image + QStringLiteral("/katalog.sqlite")));
            StoreFixture reopened;
            reopened.close();
            QFile::remove(reopened.path());
            ASSERT_TRUE(QFile::copy(image + QStringLiteral("/katalog.sqlite"), reopened.path()));
            if (QFile::exists(image + QStringLiteral("/katalog.sqlite-journal"))) {
                ASSERT_TRUE(QFile::copy(image + QStringLiteral("/katalog.sqlite-journal"),
                                        reopened.path() + QStringLiteral("-journal")));
            }
            EXPECT_EQ(stateOf(reopened), before);
            EXPECT_EQ(reopened.column("PRAGMA integrity_check"), QStringList{"ok"});
        }
    }
}
