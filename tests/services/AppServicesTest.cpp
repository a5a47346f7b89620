/*
 * Exercises AppServices end to end on a real store file in a temporary directory. It covers
 * start-up with the seeded demo catalogue, favourite keys following store writes through one
 * subscription, and the revision counter. It also covers the back-handler stack and start-up
 * failure on a damaged file. Each test builds its own Started, which owns both the directory and
 * the services.
 */
#include "StoreFixture.h"

#include "AppServices.h"
#include "AppSettings.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

struct Started {
    // Declared before services, so the services and their store file are destroyed before the
    // directory object.
    TempDir dir;
    std::unique_ptr<AppServices> services;
    Started() {
        services.reset(await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")))));
        // Let the favourite-key subscription deliver its first result.
        await(services->store()->run([](SqlConnection&) {}));
        // The predicate never becomes true, so this only waits out the limit of 20, giving queued
        // deliveries time to arrive.
        waitUntil([] { return false; }, 20);
    }
    // Used after a write: one store round trip plus the same fixed wait, so that the
    // subscription's new result has reached Favorites before the checks.
    void settle() {
        await(services->store()->run([](SqlConnection&) {}));
        waitUntil([] { return false; }, 20);
    }
};

} // namespace

TEST(AppServices, StartOpensTheStoreSeedsTheDemoAndBuildsTheContainer) {
    Started s;
    AppServices& app = *s.services;
    EXPECT_EQ(app.deviceKind(), DeviceKind::Desktop);
    EXPECT_NE(app.playback(), nullptr);
    EXPECT_NE(app.portal(), nullptr);
    EXPECT_NE(app.updates(), nullptr);
    EXPECT_EQ(app.settings()->viewMode(), ViewMode::LargeTiles);
    // The demo seed puts exactly 5000 rows into media_items; they are counted with SQL directly,
    // not through the services.
    EXPECT_EQ(await(app.store()->run([](SqlConnection& c) {
                  auto stmt = c.prepare("SELECT count(*) FROM media_items");
                  stmt.step();
                  return stmt.int64(0);
              })),
              5000);
    EXPECT_FALSE(app.favorites()->editing());
    EXPECT_EQ(app.revision()->value(), 0);
}

TEST(AppServices, FavoriteKeysFollowTheStoreWithOneSubscription) {
    Started s;
    AppServices& app = *s.services;
    // The spy starts after Started has already taken the first result, so only the change from the
    // insert below is counted.
    QSignalSpy changed(app.favorites(), &Favorites::keysChanged);
    app.favorites()->watch(); // a second call must not add a second subscription
    await(app.store()->run([](SqlConnection& c) {
        c.run("INSERT INTO favorites (item_key, added_at) VALUES ('live|name:Nord Kino 1 HD', 0)");
    }));
    s.settle();
    // A second subscription from the extra watch() would deliver the change twice and make this 2.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(app.favorites()->contains(QStringLiteral("live|name:Nord Kino 1 HD")));
    EXPECT_EQ(app.favorites()->count(), 1);
}

TEST(AppServices, CatalogChangedCountsUpAndReturnsThePreviousValue) {
    Started s;
    QSignalSpy changed(s.services->revision(), &CatalogRevision::changed);
    // bump() returns the value before the increment, and it emits changed once per call.
    EXPECT_EQ(s.services->revision()->bump(), 0);
    EXPECT_EQ(s.services->revision()->bump(), 1);
    EXPECT_EQ(s.services->revision()->value(), 2);
    EXPECT_EQ(changed.count(), 2);
}

TEST(AppServices, BackIsOfferedToTheNewestHandlerFirst) {
    Started s;
    AppServices& app = *s.services;
    QObject a, b, c;
    QStringList calls;
    bool bTakes = true;
    app.back()->add(&a, [&] {
        calls << "a";
        return true;
    });
    app.back()->add(&b, [&] {
        calls << "b";
        return bTakes;
    });
    app.back()->add(&b, [&] { // the same screen again: ignored
        calls << "b2";
        return true;
    });
    // A handler that unregisters itself while it runs does not disturb the walk.
    app.back()->add(&c, [&] {
        calls << "c";
        app.back()->remove(&c);
        return false;
    });
    // The count is a, b and c; the second add for b did not count.
    EXPECT_EQ(app.back()->count(), 3);

    // c runs first as the newest, removes itself and declines. b then takes the back action, so a
    // is never asked.
    EXPECT_TRUE(app.back()->handle());
    EXPECT_EQ(calls, (QStringList{"c", "b"}));
    EXPECT_EQ(app.back()->count(), 2);

    calls.clear();
    bTakes = false;
    // With c gone and b declining, the walk falls through to a, which takes it.
    EXPECT_TRUE(app.back()->handle());
    EXPECT_EQ(calls, (QStringList{"b", "a"}));

    app.back()->remove(&a);
    app.back()->remove(&b);
    // With no handlers left, handle() reports that nobody took the back action.
    EXPECT_FALSE(app.back()->handle());
}

TEST(AppServices, StartFailsWithTheStoreErrorForADamagedFile) {
    TempDir dir;
    const QString path = dir.file(QStringLiteral("katalog.sqlite"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' carry no SQLite header, so opening the file as a database fails.
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        // The result is deleted in case start unexpectedly succeeds, so the failure report does
        // not leak the services.
        delete await(AppServices::start(path));
        FAIL() << "start should fail";
    } catch (const StoreError& error) {
        EXPECT_TRUE(error.message().contains(path));
    }
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Start must not repair, truncate or replace the damaged file: its bytes are unchanged
    // afterwards.
    EXPECT_EQ(again.readAll(), QByteArray(4096, 'x'));
}
