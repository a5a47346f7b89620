/*
 * Tests the Store against a real file in several areas: the fresh schema and demo catalog,
 * settings, foreign-key rules, transaction rollback, job ordering on the worker thread, refusal of
 * foreign or newer files, the default path, and watches that re-run a query after committed
 * writes. The helpers insert rows with ops::insertRow inside run() jobs. Each test blocks on
 * await, which hands back a job's result or rethrows its exception. Watches deliver to a QObject
 * context, and settle() runs two empty jobs so that queued re-runs have delivered before a check.
 */
#include "StoreFixture.h"

#include "ItemKey.h"
#include "StoreError.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Returns the new playlist's id. The url is an empty string and the kind defaults to "m3u".
qint64 addPlaylist(StoreFixture& f, const QString& name, const QString& kind = QStringLiteral("m3u")) {
    return await(f.db().run([name, kind](SqlConnection& c) {
        return ops::insertRow(c, "playlists",
                              PlaylistsCompanion{.name = name, .kind = kind, .url = QString()}.columns());
    }));
}

// Returns the new entry's id. name_normalized is the lowercased name and stream_url is built from
// the name. A playlistId that does not exist makes the insert fail with a StoreError, as the
// foreign-key test shows.
qint64 addItem(StoreFixture& f, qint64 playlistId, std::optional<qint64> categoryId, const QString& name,
               MediaKind kind = MediaKind::live) {
    return await(f.db().run([=](SqlConnection& c) {
        MediaItemsCompanion item;
        item.playlistId = playlistId;
        item.categoryId = categoryId;
        item.kind = kind;
        item.name = name;
        item.nameNormalized = name.toLower();
        item.streamUrl = QStringLiteral("http://example.test/") + name;
        item.sortIndex = 0;
        return ops::insertRow(c, "media_items", item.columns());
    }));
}

} // namespace

// The table list and the index SQL are compared in rowid order, so any change to the schema or to
// the added page indexes must be mirrored in these lists.
TEST(Store, FreshDatabaseHasTheCurrentSchemaAndTheDemoCatalog) {
    StoreFixture f;
    await(f.db().ensureDemoCatalog());

    // A fresh file is stamped with the current schema version.
    EXPECT_EQ(f.scalar("PRAGMA user_version"), Store::schemaVersion);
    EXPECT_EQ(
        f.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY "
                 "rowid"),
        (QStringList{"playlists", "categories", "media_items", "favorites", "watch_history",
                     "hidden_categories", "hidden_channels", "channel_order", "seen_entries", "settings",
                     "guide_sources", "guide_channels", "guide_programmes", "guide_matches",
                     "guide_reminders", "locked_categories", "locked_entries", "offered_categories"}));
    EXPECT_EQ(
        f.column("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid"),
        (QStringList{"CREATE INDEX categories_by_kind ON categories (playlist_id, kind, sort_index)",
                     "CREATE INDEX items_by_kind ON media_items (kind, playlist_id, sort_index)",
                     "CREATE INDEX items_by_category ON media_items (category_id, sort_index)",
                     "CREATE INDEX items_by_name ON media_items (kind, name_normalized)",
                     "CREATE INDEX items_by_key ON media_items (item_key)",
                     "CREATE INDEX guide_channels_by_source ON guide_channels (source_id, generation)",
                     "CREATE INDEX guide_matches_by_channel ON guide_matches (channel_ref)",
                     "CREATE INDEX categories_by_name ON categories (kind, name)",
                     // Added at every open for the page orders, after the schema's own.
                     "CREATE INDEX items_page_provider ON media_items (kind, playlist_id, sort_index, id, "
                     "category_id)",
                     "CREATE INDEX items_page_name ON media_items (kind, name_normalized, id, category_id, "
                     "rating)",
                     "CREATE INDEX items_page_newest ON media_items (kind, added DESC, CAST(external_id AS "
                     "INTEGER) DESC, id, category_id)",
                     "CREATE INDEX items_page_rating ON media_items (kind, rating DESC, name_normalized, id, "
                     "category_id) WHERE rating IS NOT NULL",
                     "CREATE INDEX items_by_category_kind ON media_items (category_id, kind)"}));
    // Foreign keys must be on for the cascade and set-null checks in
    // DeletingRowsFollowsTheForeignKeyRules.
    EXPECT_EQ(f.scalar("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(f.scalar("PRAGMA page_size"), 16384);

    // 1200 + 3000 + 800 = 5000 demo entries, the total that other tests count.
    EXPECT_EQ(f.column("SELECT kind || ':' || count(*) FROM media_items GROUP BY kind ORDER BY kind"),
              (QStringList{"live:1200", "movie:3000", "series:800"}));
    EXPECT_EQ(
        f.column(
            "SELECT name || '|' || channel_number FROM media_items WHERE kind = 'live' AND sort_index = 0"),
        QStringList{"Nord Kino 1 HD|1"});
    EXPECT_EQ(f.column("SELECT name FROM media_items WHERE kind = 'movie' AND sort_index = 0"),
              QStringList{"Film 1: Nord und Kino"});
    EXPECT_EQ(f.column("SELECT name FROM media_items WHERE kind = 'series' AND sort_index = 0"),
              QStringList{"Serie 1 · Nord"});
    // Index 17 wraps the word list: word[17] and word[(7*17+3) mod 18] = word[14].
    EXPECT_EQ(
        f.column("SELECT name || '|' || name_normalized || '|' || item_key FROM media_items WHERE kind = "
                 "'live' AND sort_index = 17"),
        QStringList{"Krimi Retro 18 HD|krimi retro 18 hd|live|name:Krimi Retro 18 HD"});
    // Every demo entry has a key, and none has a stream url, category or logo.
    EXPECT_EQ(
        f.scalar("SELECT count(*) FROM media_items WHERE item_key IS NULL OR stream_url <> '' OR category_id "
                 "IS NOT NULL OR logo_url IS NOT NULL"),
        0);
    // The demo playlist's url is empty, so the concatenation ends with a bare separator.
    EXPECT_EQ(f.column("SELECT name || '|' || kind || '|' || url FROM playlists"), QStringList{"Demo|demo|"});
}

// Three separate stores: one with a real playlist, one with the had_real_playlist setting, and one
// going through seeding, removal and a restart.
TEST(Store, DemoCatalogIsSeededOnlyOnAFreshInstallationAndNeverReturns) {
    {
        StoreFixture f;
        // A playlist that already exists keeps the demo from being seeded.
        addPlaylist(f, QStringLiteral("Mine"));
        await(f.db().ensureDemoCatalog());
        EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists"), 1);
        EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 0);
    }
    {
        StoreFixture f;
        // The setting blocks seeding even with the value "0".
        await(f.db().writeSetting(QStringLiteral("had_real_playlist"), QStringLiteral("0")));
        await(f.db().ensureDemoCatalog());
        EXPECT_EQ(f.scalar("SELECT count(*) FROM playlists"), 0);
    }
    {
        StoreFixture f;
        await(f.db().ensureDemoCatalog());
        // Seeding twice must not double the catalog: the count stays at 5000.
        await(f.db().ensureDemoCatalog()); // a second start adds nothing
        EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 5000);

        const qint64 real = addPlaylist(f, QStringLiteral("Real"), QStringLiteral("xtream"));
        addItem(f, real, std::nullopt, QStringLiteral("Kanal"));
        // Removing the demo keeps every other playlist and its entries, and records
        // had_real_playlist as "1".
        await(f.db().removeDemoCatalog());
        EXPECT_EQ(await(f.db().readSetting(QStringLiteral("had_real_playlist"))), QStringLiteral("1"));
        EXPECT_EQ(f.column("SELECT name FROM playlists"), QStringList{"Real"});
        EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 1);

        // Even with no playlist left, the recorded setting keeps the demo from coming back.
        f.exec("DELETE FROM playlists");
        await(f.db().ensureDemoCatalog());
        EXPECT_EQ(f.scalar("SELECT count(*) FROM media_items"), 0);
    }
}

TEST(Store, SettingsReadNothingWhenMissingAndKeepOneRowPerKey) {
    StoreFixture f;
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), std::nullopt);
    await(f.db().writeSetting(QStringLiteral("view_mode"), QStringLiteral("list")));
    await(f.db().writeSetting(QStringLiteral("view_mode"), QStringLiteral("smallTiles")));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("view_mode"))), QStringLiteral("smallTiles"));
    // Writing a key again replaces its row instead of adding one.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM settings WHERE setting_key = 'view_mode'"), 1);
    // Text survives exactly, including an empty value and non-ASCII.
    await(f.db().writeSetting(QStringLiteral("category_live"), QStringLiteral("Türkçe „Haber“")));
    // A null QString is stored and reads back equal to QString(), not as a missing setting.
    await(f.db().writeSetting(QStringLiteral("category_movie"), QString()));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("category_live"))), QStringLiteral("Türkçe „Haber“"));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("category_movie"))), QString());
}

// Deleting a category sets its entries' category_id to NULL. Deleting a playlist removes its
// categories and entries.
TEST(Store, DeletingRowsFollowsTheForeignKeyRules) {
    StoreFixture f;
    const qint64 keep = addPlaylist(f, QStringLiteral("Keep"));
    const qint64 drop = addPlaylist(f, QStringLiteral("Drop"));
    const qint64 category = await(f.db().run([drop](SqlConnection& c) {
        return ops::insertRow(c, "categories",
                              CategoriesCompanion{.playlistId = drop,
                                                  .kind = MediaKind::live,
                                                  .externalId = std::nullopt,
                                                  .name = QStringLiteral("News"),
                                                  .sortIndex = 0}
                                  .columns());
    }));
    const qint64 keptCategory = await(f.db().run([keep](SqlConnection& c) {
        return ops::insertRow(
            c, "categories",
            CategoriesCompanion{
                .playlistId = keep, .kind = MediaKind::live, .name = QStringLiteral("Sport"), .sortIndex = 0}
                .columns());
    }));
    addItem(f, drop, category, QStringLiteral("a"));
    addItem(f, drop, std::nullopt, QStringLiteral("b"));
    const qint64 kept = addItem(f, keep, keptCategory, QStringLiteral("c"));

    // The entry of the kept playlist survives, but its category reference is cleared.
    f.exec("DELETE FROM categories WHERE id = " + QByteArray::number(keptCategory));
    EXPECT_EQ(f.column("SELECT category_id FROM media_items WHERE id = " + QByteArray::number(kept)),
              QStringList{"<null>"});

    f.exec("DELETE FROM playlists WHERE id = " + QByteArray::number(drop));
    // Both of Drop's entries are gone, the one with a category and the one without, so only "c"
    // remains.
    EXPECT_EQ(f.scalar("SELECT count(*) FROM categories WHERE playlist_id = " + QByteArray::number(drop)), 0);
    EXPECT_EQ(f.column("SELECT name FROM media_items"), QStringList{"c"});

    // An entry of a playlist that does not exist is refused.
    EXPECT_THROW(addItem(f, 999, std::nullopt, QStringLiteral("orphan")), StoreError);
}

// A transaction is rolled back whether a statement fails with a StoreError or the job throws any
// other exception. await rethrows the original type.
TEST(Store, AFailingTransactionLeavesNothingBehind) {
    StoreFixture f;
    const qint64 playlist = addPlaylist(f, QStringLiteral("P"));
    addItem(f, playlist, std::nullopt, QStringLiteral("before"));

    // A constraint violation in the middle of a batch, and an exception thrown by the job itself.
    EXPECT_THROW(
        await(f.db().transaction([playlist](SqlConnection& c) {
            c.run(
                "INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, sort_index) "
                "VALUES (?1, 'live', 'x', 'x', '', 0)",
                playlist);
            c.run("DELETE FROM media_items WHERE name = 'before'");
            // This insert violates a constraint after the two statements above have succeeded, so
            // the rollback must undo both the insert and the delete.
            c.run("INSERT INTO favorites (item_key, added_at) VALUES (NULL, 0)");
        })),
        StoreError);
    EXPECT_THROW(await(f.db().transaction([](SqlConnection& c) {
                     c.run("INSERT INTO settings VALUES ('k', 'v')");
                     throw std::runtime_error("disk full");
                 })),
                 std::runtime_error);

    EXPECT_EQ(f.column("SELECT name FROM media_items"), QStringList{"before"});
    EXPECT_EQ(f.scalar("SELECT count(*) FROM settings"), 0);
    // The worker is still usable afterwards.
    await(f.db().writeSetting(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("k"))), QStringLiteral("v"));
}

// Checks that jobs run off the calling thread, that issuing one returns at once, and that jobs
// complete in the order they were issued.
TEST(Store, JobsRunOnTheWorkerInIssueOrderWithoutBlockingTheUiThread) {
    StoreFixture f;
    QThread* ui = QThread::currentThread();
    // The job returns the thread it ran on, which must differ from the test's own thread.
    const QThread* worker = await(f.db().run([](SqlConnection&) { return QThread::currentThread(); }));
    EXPECT_NE(worker, ui);

    // A slow job: the UI thread keeps running its timers while it waits.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    // A 10 ms timer during a 300 ms job would tick about 30 times; at least 10 are required, which
    // leaves room for a slow scheduler.
    timer.start(10);
    QElapsedTimer clock;
    clock.start();
    auto slow = f.db().run([](SqlConnection&) {
        QThread::msleep(300);
        return 1;
    });
    // The limit of 100 ms is well below the job's 300 ms sleep, so this fails if run() blocks.
    EXPECT_LT(clock.elapsed(), 100); // issuing does not wait for the job
    EXPECT_EQ(await(std::move(slow)), 1);
    EXPECT_GE(ticks, 10);

    // Writes issued without awaiting land in order; the last one wins.
    for (int i = 0; i < 50; ++i)
        f.db().writeSetting(QStringLiteral("n"), QString::number(i));
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("n"))), QStringLiteral("49"));

    // Writes nobody awaited still land when the store closes.
    f.db().writeSetting(QStringLiteral("late"), QStringLiteral("yes"));
    // Closing has to let the pending write finish; the next db() call reopens the file and must
    // find it.
    f.close();
    EXPECT_EQ(await(f.db().readSetting(QStringLiteral("late"))), QStringLiteral("yes"));
}

// Each case builds a file that is not a usable store, then checks the error message and that the
// bytes on disk are unchanged.
TEST(Store, FilesThatAreNotOurDatabaseAreRefusedAndLeftUntouched) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        const char* expected;
    };
    const Case cases[] = {
        {"random bytes",
         [](const QString& path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             QByteArray junk(8192, '\0');
             for (int i = 0; i < junk.size(); ++i)
                 junk[i] = char((i * 7919) % 251);
             file.write(junk);
         },
         "file is not a database"},
        {"newer schema",
         [](const QString& path) {
             sqlite3* raw = nullptr;
             sqlite3_open(path.toUtf8().constData(), &raw);
             // A user_version one above Store::schemaVersion marks the file as written by a newer
             // program. The expected fragment is matched as a substring of the German message.
             const QByteArray sql = "CREATE TABLE future (x); PRAGMA user_version = " +
                                    QByteArray::number(Store::schemaVersion + 1) + ";";
             sqlite3_exec(raw, sql.constData(), nullptr, nullptr, nullptr);
             sqlite3_close(raw);
         },
         "neueren Version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f;
        c.make(f.path());
        QFile before(f.path());
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        // A second job must fail with the same message: the failed open does not leave a usable
        // connection behind.
        for (int attempt = 0; attempt < 2; ++attempt) { // every later job fails the same way
            try {
                await(f.db().readSetting(QStringLiteral("language")));
                ADD_FAILURE() << "opening should fail";
            } catch (const StoreError& error) {
                EXPECT_TRUE(error.message().contains(f.path())) << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(QString::fromUtf8(c.expected)))
                    << error.message().toStdString();
            }
        }
        // The file is compared after close(), so nothing written during the refused opens or at
        // shutdown may have touched it.
        f.close();
        QFile after(f.path());
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
    }
}

TEST(Store, DefaultPathUsesAppDataWhenSet) {
    TempDir dir;
    const QByteArray old = qgetenv("APPDATA");
    qputenv("APPDATA", dir.path().toUtf8());
    // APPDATA is restored right after the call, before the assertions, so the rest of the process
    // sees its old value.
    const QString path = Store::defaultPath();
    qputenv("APPDATA", old);
    EXPECT_EQ(path, dir.path() + QStringLiteral("/koru_app/katalog.sqlite"));
    // defaultPath() also creates the koru_app directory.
    EXPECT_TRUE(QDir(dir.path() + QStringLiteral("/koru_app")).exists());
}

// ---- watches ----

namespace {

// The values each delivery carried, in the order they arrived.
struct Recorder {
    QList<qint64> values;
    int count() const { return int(values.size()); }
};

// The query runs on the worker; -1 means no row. rec is captured by reference, so the Recorder
// must outlive the watch's deliveries.
StoreWatch watchCount(StoreFixture& f, QObject* context, Recorder& rec, const QByteArray& sql) {
    return f.db().watch(
        context,
        [sql](SqlConnection& c) {
            auto stmt = c.prepare(sql);
            return stmt.step() ? stmt.int64(0) : qint64(-1);
        },
        [&rec](qint64 v) { rec.values.append(v); });
}

// Lets every queued job and delivery run: a round trip through the worker and back, twice.
void settle(StoreFixture& f) {
    await(f.db().run([](SqlConnection&) {}));
    await(f.db().run([](SqlConnection&) {}));
}

} // namespace

// One delivery at the start, then one after each committed write to a table the query reads.
TEST(StoreWatch, ReEmitsAfterCommittedWritesToTablesItReads) {
    StoreFixture f;
    QObject context;
    Recorder favorites;
    Recorder items;
    auto w1 = watchCount(f, &context, favorites, "SELECT count(*) FROM favorites");
    auto w2 = watchCount(f, &context, items,
                         "SELECT count(*) FROM media_items m JOIN playlists p ON p.id = m.playlist_id");
    settle(f);
    EXPECT_EQ(favorites.values, QList<qint64>{0});
    EXPECT_EQ(items.values, QList<qint64>{0});

    f.exec("INSERT INTO favorites (item_key, added_at) VALUES ('live|1', 0)");
    settle(f);
    EXPECT_EQ(favorites.values, (QList<qint64>{0, 1}));
    // The items watch reads neither favorites nor anything the insert touched, so it still has
    // only its first value.
    EXPECT_EQ(items.count(), 1); // an unrelated table

    // A rolled-back transaction changes nothing and re-emits nothing.
    EXPECT_THROW(await(f.db().transaction([](SqlConnection& c) {
                     c.run("INSERT INTO favorites (item_key, added_at) VALUES ('live|2', 0)");
                     throw std::runtime_error("abort");
                 })),
                 std::runtime_error);
    settle(f);
    // The rolled-back insert adds no delivery: the count stays at 2, the start and the one
    // committed insert.
    EXPECT_EQ(favorites.count(), 2);

    // A write to any table of a join counts, and so do cascades and whole-table deletes.
    const qint64 playlist = addPlaylist(f, QStringLiteral("P"));
    addItem(f, playlist, std::nullopt, QStringLiteral("x"));
    settle(f);
    EXPECT_EQ(items.values.last(), 1);
    // The delete cascades from playlists to media_items, and the watch sees 0.
    f.exec("DELETE FROM playlists");
    settle(f);
    EXPECT_EQ(items.values.last(), 0);
    // A delete without a WHERE clause must re-emit as well.
    f.exec("DELETE FROM favorites");
    settle(f);
    EXPECT_EQ(favorites.values.last(), 0);
}

TEST(StoreWatch, ABurstOfWritesCoalescesAndCancellingStops) {
    StoreFixture f;
    QObject context;
    Recorder rec;
    auto watch = watchCount(f, &context, rec, "SELECT count(*) FROM settings");
    settle(f);
    // Twenty writes without awaiting. One delivery per write plus the first would make 21, so
    // fewer deliveries show that re-runs were merged.
    for (int i = 0; i < 20; ++i)
        f.db().writeSetting(QString::number(i), QStringLiteral("v"));
    settle(f);
    // All twenty keys differ, so the last count is 20.
    EXPECT_EQ(rec.values.last(), 20);
    EXPECT_LT(rec.count(), 21); // re-runs queued behind pending writes merge

    const int before = rec.count();
    // After cancel() no further delivery arrives, even for a committed write to the watched table.
    watch.cancel();
    f.db().writeSetting(QStringLiteral("more"), QStringLiteral("v"));
    settle(f);
    EXPECT_EQ(rec.count(), before);

    // A destroyed context receives nothing either.
    Recorder orphan;
    {
        // The context is destroyed before settle(), so not even the first delivery may reach the
        // Recorder.
        QObject shortLived;
        auto w = watchCount(f, &shortLived, orphan, "SELECT count(*) FROM settings");
        Q_UNUSED(w);
    }
    settle(f);
    EXPECT_EQ(orphan.count(), 0);
}

TEST(StoreWatch, FavoriteKeysFollowTheFavoritesTable) {
    StoreFixture f;
    QObject context;
    QList<QSet<QString>> seen;
    // The callback gets the full set of favorite item keys each time. The first delivery comes
    // with an empty table.
    auto watch = f.db().watchFavoriteKeys(&context, [&](QSet<QString> keys) { seen.append(keys); });
    settle(f);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen[0].isEmpty());
    // Two rows in one statement, one with a non-ASCII key, arrive as a single set with the key
    // unchanged.
    f.exec("INSERT INTO favorites (item_key, added_at, position) VALUES ('movie|7', 0, 1), ('live|Ş', 0, 1)");
    settle(f);
    EXPECT_EQ(seen.last(), (QSet<QString>{"movie|7", "live|Ş"}));
}
