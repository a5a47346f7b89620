// The store under hostile conditions: a full disk, a file or directory that refuses changes, other
// users on the machine, and a deleted playlist whose password must not stay in the file.

#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "M3uParser.h"
#include "Schema.h"
#include "StoreError.h"
#include "StoreOps.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <mutex>

using namespace koru42;
using namespace koru42::test;

namespace {

int modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void rawExec(const QString& path, const QByteArray& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

// A store of the current version with a setting and the demo catalog, closed again.
void makeStore(StoreFixture& f) {
    await(f.db().ensureDemoCatalog());
    await(f.db().writeSetting(QStringLiteral("view_mode"), QStringLiteral("list")));
    f.close();
}

StoreError storeErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const StoreError& error) {
        return error;
    }
    ADD_FAILURE() << "no store error";
    return StoreError(0, QString());
}

SourceConfig xtreamSource(const QString& name, const QString& user, const QString& password) {
    SourceConfig config;
    config.kind = SourceKind::xtream;
    config.name = name;
    config.url = QStringLiteral("http://panel.example:8080");
    config.username = user;
    config.password = password;
    return config;
}

// An Xtream-like catalog: every stream address carries the account, as the provider's addresses do.
QByteArray xtreamList(const QByteArray& user, const QByteArray& password, int entries) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text += "#EXTINF:-1 tvg-id=\"" + user + QByteArray::number(i) + "\" group-title=\"G" +
                QByteArray::number(i % 5) + "\",Kanal " + QByteArray::number(i) +
                "\nhttp://panel.example:8080/live/" + user + "/" + password + "/" + QByteArray::number(i) +
                ".ts\n";
    return text;
}

qint64 importInto(StoreFixture& f, const SourceConfig& config, const QByteArray& list,
                  std::optional<qint64> playlistId = std::nullopt) {
    CatalogImporter importer(f.db());
    return await(importer.importParsed(config, parseM3u(QByteArrayView(list)), {}, playlistId)).playlistId;
}

QByteArray bigList(int entries) {
    QByteArray text = "#EXTM3U\n";
    for (int i = 0; i < entries; ++i)
        text += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"G" +
                QByteArray::number(i % 7) + "\",Kanal " + QByteArray::number(i) + "\nhttp://x/live/" +
                QByteArray::number(i) + ".ts\n";
    return text;
}

} // namespace

// ---- failing statements ----

// A statement of a script that fails while it runs (not while it is prepared) used to crash the
// program: its handle was finalized and then reset again.
TEST(StoreFailure, AScriptStatementThatFailsWhileRunningReportsTheError) {
    StoreFixture f;
    f.exec("CREATE TABLE filler (x TEXT)");
    f.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
           "INSERT INTO filler SELECT hex(randomblob(64)) FROM n");
    const StoreError error = storeErrorOf([&] {
        await(f.db().run([](SqlConnection& c) {
            // The disk is full: not one page more than the file has.
            auto pages = c.prepare("PRAGMA page_count");
            pages.step();
            c.execScript("PRAGMA max_page_count = " + QByteArray::number(pages.int64(0)));
            c.execScript("SELECT 1; CREATE INDEX filler_x ON filler (x); SELECT 2");
        }));
    });
    EXPECT_EQ(error.code() & 0xff, SQLITE_FULL);
    EXPECT_EQ(error.message(), QStringLiteral("database or disk is full"));
    // The connection goes on working, and the script's failed part left nothing.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM filler"), 3000);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM sqlite_master WHERE name = 'filler_x'"), 0);
}

// A full disk while a large import rebuilds its indexes: the import fails with SQLite's message,
// the previous catalog stays, and the store goes on working.
TEST(StoreFailure, AnImportOnAFullDiskFailsAndKeepsThePreviousCatalog) {
    const QByteArray list = bigList(21000); // large enough to rebuild the indexes
    const SourceConfig big = xtreamSource(QStringLiteral("Gross"), QStringLiteral("u"), QStringLiteral("p"));
    const auto pageCount = [](SqlConnection& c) {
        auto pages = c.prepare("PRAGMA page_count");
        pages.step();
        return pages.int64(0);
    };
    // How many pages the import's rows take without their indexes: a scratch store, compacted.
    qint64 rowPages = 0;
    {
        StoreFixture scratch;
        const qint64 empty = await(scratch.db().run(pageCount));
        importInto(scratch, big, list);
        rowPages = await(scratch.db().run([&](SqlConnection& c) {
                       schema::dropCatalogIndexes(c);
                       c.execScript("VACUUM");
                       return pageCount(c);
                   })) -
                   empty;
    }
    StoreFixture f;
    importInto(f, xtreamSource(QStringLiteral("Klein"), QStringLiteral("k"), QStringLiteral("k")),
               xtreamList("k", "k", 5));
    f.exec("VACUUM");
    const QStringList before = f.column("SELECT name || '|' || item_key FROM media_items ORDER BY id");
    const QStringList schemaBefore = f.column("SELECT name FROM sqlite_master ORDER BY name");
    // Room for the rows and a few pages more: the rebuilt indexes do not fit.
    await(f.db().run([&](SqlConnection& c) {
        c.execScript("PRAGMA max_page_count = " + QByteArray::number(pageCount(c) + rowPages + 6));
    }));
    const StoreError error = storeErrorOf([&] { importInto(f, big, list); });
    EXPECT_EQ(error.code() & 0xff, SQLITE_FULL);
    EXPECT_EQ(error.message(), QStringLiteral("database or disk is full"));
    EXPECT_EQ(f.column("SELECT name FROM playlists"), QStringList{"Klein"});
    EXPECT_EQ(f.column("SELECT name || '|' || item_key FROM media_items ORDER BY id"), before);
    EXPECT_EQ(f.column("SELECT name FROM sqlite_master ORDER BY name"), schemaBefore);

    // With room again, the same import goes through.
    await(f.db().run([](SqlConnection& c) { c.execScript("PRAGMA max_page_count = 1073741823"); }));
    importInto(f, big, list);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 21005);
    EXPECT_EQ(f.column("PRAGMA integrity_check"), QStringList{"ok"});
}

// ---- stores that cannot be written ----

// A read-only file, or a writable file in a directory that refuses new files (its rollback journal):
// a current store opens as it is, reads work, writes fail with an error, the file stays unchanged.
TEST(StoreReadOnly, ACurrentStoreOpensReadOnlyAndRefusesWritesCleanly) {
    for (const bool protectDirectory : {false, true}) {
        SCOPED_TRACE(protectDirectory ? "directory" : "file");
        StoreFixture f;
        makeStore(f);
        const QByteArray bytes = bytesOf(f.path());
        const WriteProtection protection(protectDirectory ? QFileInfo(f.path()).path() : f.path());
        if (!protection.active())
            GTEST_SKIP() << protection.failure().toStdString();

        EXPECT_FALSE(await(f.db().isWritable()));
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), QStringLiteral("list"));
        EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 5000);
        EXPECT_THROW(await(f.db().writeSetting(QStringLiteral("view_mode"), QStringLiteral("smallTiles"))),
                     StoreError);
        EXPECT_THROW(await(f.db().userLists().deletePlaylist(1)), StoreError);
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), QStringLiteral("list"));
        f.close();
        EXPECT_EQ(bytesOf(f.path()), bytes);
    }
}

// The store speaks under its own logging category, so QT_LOGGING_RULES turns its messages on and off
// without touching the other layers' (the warning comes from the store's worker thread).
TEST(StoreReadOnly, TheWarningCarriesTheStoresCategoryAndFollowsTheLoggingRules) {
    static std::mutex mutex;
    static QStringList heard;
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "koru42.store=false" : "default rules");
        StoreFixture f;
        makeStore(f);
        const WriteProtection protection(f.path());
        if (!protection.active())
            GTEST_SKIP() << protection.failure().toStdString();
        heard.clear();
        QLoggingCategory::setFilterRules(quiet ? QStringLiteral("koru42.store=false") : QString());
        const QtMessageHandler before =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                std::lock_guard lock(mutex);
                heard << QString::fromUtf8(context.category) + u' ' + text;
            });
        EXPECT_FALSE(await(f.db().isWritable()));
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules(QString());
        std::lock_guard lock(mutex);
        const QStringList store = heard.filter(QStringLiteral("koru42.store store: read-only"));
        EXPECT_EQ(store.size(), quiet ? 0 : 1) << heard.join(u'\n').toStdString();
    }
}

// A store that this version has to change (an older schema, earlier forms of the page indexes)
// cannot be used read-only: it is refused with a message that says why, and left as it is.
TEST(StoreReadOnly, AStoreThatNeedsAnUpgradeIsRefusedWithAClearMessage) {
    const std::pair<const char*, QByteArray> cases[] = {
        {"schema 6", "ALTER TABLE playlists DROP COLUMN remote_id; PRAGMA user_version = 6;"},
        {"earlier page index", "DROP INDEX items_page_name; CREATE INDEX items_page_name ON media_items "
                               "(kind, name_normalized, id, category_id, item_key);"},
    };
    for (const auto& [name, change] : cases) {
        for (const bool protectDirectory : {false, true}) {
            SCOPED_TRACE(std::string(name) + (protectDirectory ? " in a protected directory" : ""));
            StoreFixture f;
            makeStore(f);
            rawExec(f.path(), change);
            const QByteArray bytes = bytesOf(f.path());
            const WriteProtection protection(protectDirectory ? QFileInfo(f.path()).path() : f.path());
            if (!protection.active())
                GTEST_SKIP() << protection.failure().toStdString();

            const StoreError error =
                storeErrorOf([&] { await(f.db().readSetting(QStringLiteral("view_mode"))); });
            EXPECT_EQ(error.code(), SQLITE_READONLY);
            EXPECT_EQ(error.message(),
                      QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden: Sie ist "
                                     "schreibgeschützt, muss für diese Version des Programms aber "
                                     "umgestellt werden. Mit Schreibrechten für die Datei und ihren Ordner "
                                     "lässt sich das Programm starten.")
                          .arg(f.path()));
            f.close();
            EXPECT_EQ(bytesOf(f.path()), bytes);
        }
    }
}

// Earlier versions filled item keys after the demo's commit; a crash in between left the demo
// without keys for good. The next open fills them.
TEST(StoreRepair, EntriesLeftWithoutKeysGetThemAtTheNextOpen) {
    StoreFixture f;
    await(f.db().ensureDemoCatalog());
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items WHERE item_key IS NULL"), 0);
    f.close();
    rawExec(f.path(), "UPDATE media_items SET item_key = NULL");
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items WHERE item_key IS NULL"), 0);
    EXPECT_EQ(f.column("SELECT item_key FROM media_items WHERE kind = 'live' ORDER BY sort_index LIMIT 1"),
              QStringList{"live|name:Nord Kino 1 HD"});
}

// ---- other users, deleted passwords ----

TEST(StorePrivacy, TheStoreIsForTheUserAlone) {
    // A new store and its rollback journal.
    {
        StoreFixture f;
        int journalMode = -1;
        await(f.db().run([&journalMode](SqlConnection& c) {
            c.begin();
            c.run("INSERT INTO settings VALUES ('k', 'v')");
            journalMode = modeOf(c.path() + QStringLiteral("-journal"));
            c.rollback();
        }));
        EXPECT_EQ(modeOf(f.path()), 0600);
        EXPECT_EQ(journalMode, 0600);
    }
    // A store an earlier version left readable by everyone.
    {
        StoreFixture f;
        makeStore(f);
        ASSERT_EQ(::chmod(QFile::encodeName(f.path()).constData(), 0644), 0);
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), QStringLiteral("list"));
        EXPECT_EQ(modeOf(f.path()), 0600);
    }
    // Its directory, new or made before.
    TempDir appData;
    const QByteArray old = qgetenv("APPDATA");
    qputenv("APPDATA", appData.path().toUtf8());
    const QString dir = appData.path() + QStringLiteral("/koru_app");
    Store::defaultPath();
    EXPECT_EQ(modeOf(dir), 0700);
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0755), 0);
    Store::defaultPath();
    EXPECT_EQ(modeOf(dir), 0700);
    qputenv("APPDATA", old);
}

// A deleted Xtream playlist leaves no copy of its password in the file: not in its rows, not in the
// pages their deletion freed, not in pages that earlier re-imports of it freed in the fast mode.
TEST(StorePrivacy, ADeletedPlaylistsPasswordIsGoneFromTheFile) {
    StoreFixture f;
    const QByteArray secret = "Geheim-4711-xyz";
    const QByteArray kept = "Bleibt-0815-abc";
    const QByteArray list = xtreamList("anna", secret, 3000);
    const qint64 gone = importInto(
        f, xtreamSource(QStringLiteral("Weg"), QStringLiteral("anna"), QString::fromUtf8(secret)), list);
    importInto(f, xtreamSource(QStringLiteral("Weg"), QStringLiteral("anna"), QString::fromUtf8(secret)),
               list, gone);
    importInto(f, xtreamSource(QStringLiteral("Bleibt"), QStringLiteral("bert"), QString::fromUtf8(kept)),
               xtreamList("bert", kept, 500));
    EXPECT_EQ(await(f.db().userLists().deletePlaylist(gone)), 1);
    EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 500);
    f.close();

    const QByteArray file = bytesOf(f.path());
    EXPECT_EQ(file.count(secret), 0);
    EXPECT_EQ(bytesOf(f.path() + QStringLiteral("-journal")).count(secret), 0);
    EXPECT_FALSE(QFile::exists(f.path() + QStringLiteral("-journal")));
    // The other playlist is all there.
    EXPECT_EQ(file.count(kept), 501);
    EXPECT_EQ(f.column("PRAGMA integrity_check"), QStringList{"ok"});
}

// A re-import with another password (changed by the user or on the portal) leaves no copy of the old
// one, even where the new catalog is smaller and does not reuse every page the old one freed.
TEST(StorePrivacy, AReplacedPasswordIsGoneFromTheFile) {
    StoreFixture f;
    const QByteArray before = "Alt-Passwort-1";
    const QByteArray after = "Neu-Passwort-2";
    const SourceConfig old =
        xtreamSource(QStringLiteral("Konto"), QStringLiteral("anna"), QString::fromUtf8(before));
    const qint64 id = importInto(f, old, xtreamList("anna", before, 2000));
    importInto(f, old, xtreamList("anna", before, 2000), id);

    importInto(f, xtreamSource(QStringLiteral("Konto"), QStringLiteral("anna"), QString::fromUtf8(after)),
               xtreamList("anna", after, 500), id);
    f.close();
    const QByteArray file = bytesOf(f.path());
    EXPECT_EQ(file.count(before), 0);
    EXPECT_EQ(file.count(after), 501);
}
