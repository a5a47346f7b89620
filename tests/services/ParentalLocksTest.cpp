// The parental locks in the container over a real store: the playback's gate, changing a lock, the
// lock's state reaching every list, and the adult categories offered once. The PIN's question is the
// narrow PinQuestion; here it answers as a user would (the right PIN, or Back).
#include "StoreFixture.h"

#include "AppServices.h"
#include "CurationStore.h"
#include "ItemKey.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// What the user does when asked for the PIN.
enum class Answer { rightPin, back };

struct LockedApp {
    TempDir dir;
    std::unique_ptr<AppServices> services;
    bool open = false;
    int asked = 0;
    Answer answer = Answer::rightPin;

    LockedApp() {
        services.reset(await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")))));
        // As the PIN service behaves: while open the action runs at once; else the right PIN opens
        // and runs it, Back drops it.
        services->locks()->setQuestion({[this] { return open; },
                                        [this](std::function<void()> action) {
                                            if (open) {
                                                action();
                                                return;
                                            }
                                            ++asked;
                                            if (answer == Answer::rightPin) {
                                                open = true;
                                                action();
                                            }
                                        }});
        await(services->store()->run([](SqlConnection& c) {
            c.execScript(
                "INSERT INTO playlists (id, name, kind, url) VALUES (98, 'P', 'm3u', '');"
                "INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES "
                "(9801, 98, 'live', '1', 'Nachrichten', 0), (9802, 98, 'movie', '2', 'Kino', 0);"
                "INSERT INTO media_items (id, playlist_id, category_id, kind, name, name_normalized, "
                "stream_url, "
                "external_id, sort_index) VALUES (980101, 98, 9801, 'live', 'Eins', 'eins', 'http://x/1', "
                "'l1', 0),"
                "(980102, 98, 9801, 'live', 'Zwei', 'zwei', 'http://x/2', 'l2', 1),"
                "(980201, 98, 9802, 'movie', 'Film', 'film', 'http://x/m', 'm1', 0);");
        }));
        await(services->store()->fillItemKeys());
        settle();
    }
    void settle() {
        await(services->store()->run([](SqlConnection&) {}));
        waitUntil([] { return false; }, 20);
    }
    MediaItem item(qint64 id) { return *await(services->store()->catalog().itemById(id)); }
};

} // namespace

TEST(ParentalLocks, ALockedEntryAsksForThePinBeforeItPlays) {
    struct Case {
        const char* label;
        bool locked;
        bool open;
        Answer answer;
        bool mayAsk;
        bool plays;
        int asked;
    } const cases[] = {
        {"not locked: plays, nothing asked", false, false, Answer::back, true, true, 0},
        {"locked, right PIN: plays", true, false, Answer::rightPin, true, true, 1},
        {"locked, Back: does not play", true, false, Answer::back, true, false, 1},
        {"locked while open: plays, nothing asked", true, true, Answer::back, true, true, 0},
        {"locked, resumed at start: never asks", true, false, Answer::rightPin, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LockedApp app;
        const MediaItem film = app.item(980201);
        if (c.locked)
            await(app.services->curation()->setEntriesLocked({favoriteKey(film)}, true));
        app.open = c.open;
        app.answer = c.answer;
        EXPECT_EQ(await(app.services->locks()->mayPlay(film, c.mayAsk)), c.plays);
        EXPECT_EQ(app.asked, c.asked);
    }
}

TEST(ParentalLocks, ALockedCategoryLocksItsEntriesAndChangingALockAsksFirst) {
    LockedApp app;
    const MediaItem channel = app.item(980101);
    const QString name = QStringLiteral("Nachrichten");
    QSignalSpy bumps(app.services->revision(), &CatalogRevision::changed);

    // Back at the PIN: nothing changes.
    app.answer = Answer::back;
    EXPECT_FALSE(await(app.services->locks()->changeCategoryLock(MediaKind::live, name, true)));
    EXPECT_FALSE(await(app.services->curation()->isLocked(favoriteKey(channel))));
    EXPECT_EQ(bumps.count(), 0);

    app.answer = Answer::rightPin;
    EXPECT_TRUE(await(app.services->locks()->changeCategoryLock(MediaKind::live, name, true)));
    EXPECT_EQ(app.asked, 2);
    EXPECT_TRUE(await(app.services->curation()->isLocked(favoriteKey(channel))));
    EXPECT_EQ(bumps.count(), 1);

    // The lock closes again (the PIN service's lockAgain): the lists leave the category's entries out.
    app.open = false;
    await(app.services->locks()->setOpen(false));
    EXPECT_EQ(bumps.count(), 2);
    EXPECT_EQ(await(app.services->catalog()->countItems(MediaKind::live, *channel.categoryId)), 0);
    await(app.services->locks()->setOpen(true));
    EXPECT_GT(await(app.services->catalog()->countItems(MediaKind::live, *channel.categoryId)), 0);

    // Removing the PIN removes every lock with it.
    await(app.services->locks()->setOpen(false));
    await(app.services->locks()->removeAll());
    EXPECT_FALSE(await(app.services->curation()->hasLocks()));
    EXPECT_GT(await(app.services->catalog()->countItems(MediaKind::live, *channel.categoryId)), 0);
}

TEST(ParentalLocks, AdultCategoriesAreOfferedOnceAfterTheCatalogChanged) {
    LockedApp app;
    EXPECT_TRUE(app.services->locks()->offer().isEmpty());
    await(app.services->store()->run([](SqlConnection& c) {
        c.run("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) VALUES (98, "
              "'movie', 'x1', "
              "'XXX Kino', 99)");
        c.run("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) VALUES (98, 'live', "
              "'x2', "
              "'For Adults', 99)");
    }));
    QSignalSpy offered(app.services->locks(), &ParentalLocks::offerChanged);
    app.services->revision()->bump(); // as an import does
    ASSERT_TRUE(waitUntil([&] { return app.services->locks()->offer().size() == 2; }));

    // Yes, but Back at the PIN: nothing is locked, and the offer stays.
    app.answer = Answer::back;
    app.services->locks()->answerOffer(app.services->locks()->offer());
    app.settle();
    EXPECT_FALSE(await(app.services->curation()->hasLocks()));
    EXPECT_EQ(app.services->locks()->offer().size(), 2);

    // Yes with the PIN: both locked, nothing left to offer.
    app.answer = Answer::rightPin;
    app.services->locks()->answerOffer(app.services->locks()->offer());
    ASSERT_TRUE(waitUntil([&] { return app.services->locks()->offer().isEmpty(); }));
    EXPECT_TRUE(await(app.services->curation()->hasLocks()));

    // A later one answered no: not offered again, nothing locked.
    await(app.services->store()->run([](SqlConnection& c) {
        c.run("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) VALUES (98, "
              "'series', 'x3', "
              "'Erotik', 99)");
    }));
    app.services->revision()->bump();
    ASSERT_TRUE(waitUntil([&] { return app.services->locks()->offer().size() == 1; }));
    const int askedBefore = app.asked;
    app.services->locks()->answerOffer({});
    ASSERT_TRUE(waitUntil([&] { return app.services->locks()->offer().isEmpty(); }));
    EXPECT_EQ(app.asked, askedBefore);
    EXPECT_EQ(await(app.services->store()->run([](SqlConnection& c) {
                  auto stmt = c.prepare("SELECT COUNT(*) FROM locked_categories WHERE name = 'Erotik'");
                  stmt.step();
                  return stmt.int64(0);
              })),
              0);
    app.services->revision()->bump();
    app.settle();
    EXPECT_TRUE(app.services->locks()->offer().isEmpty());
}
