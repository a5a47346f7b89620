/*
 * Drives the portal sync against a local portal and a local provider through PortalFixture. Each
 * test sets up playlists on the portal or on the device, calls start() one or more times, and then
 * checks four things: the playlists table, the progress messages, how often the catalog changed,
 * and which requests reached the portal. A sync imports portal playlists that are new or changed
 * in anything but the guide address. It also pushes device playlists that have no remote id and
 * deletes rows whose portal playlist is gone. The parameterised suite at the end checks that a
 * portal failing in any of several ways leaves the device as it was.
 */
#include "PortalFixture.h"

#include "CurationStore.h"
#include "Store.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;
using Misbehaviour = LocalPortal::Misbehaviour;

// Rows read as name and remote id, so each imported row carries the portal's id. The seven media
// items are Anbieter A's 2 + 2 + 1 and Liste B's 1 + 1 + 0.
TEST(PortalSync, FirstStartImportsEveryPortalPlaylistWithItsIdAndReloadsOnce) {
    PortalFixture f;
    const qint64 a = f.portal.addPlaylist(f.xtream(QStringLiteral("Anbieter A")));
    const qint64 b = f.portal.addPlaylist(f.m3u(QStringLiteral("Liste B")));

    f.start();

    EXPECT_EQ(f.playlistRows(),
              (QStringList{QStringLiteral("Anbieter A|%1").arg(a), QStringLiteral("Liste B|%1").arg(b)}));
    EXPECT_EQ(f.messages, (QStringList{"Lade Playlist „Anbieter A“ aus dem Portal …",
                                       "„Anbieter A“ geladen: 2 Sender · 2 Filme · 1 Serien",
                                       "Lade Playlist „Liste B“ aus dem Portal …",
                                       "„Liste B“ geladen: 1 Sender · 1 Filme · 0 Serien"}));
    // Both imports together end in one catalog change, not one per playlist.
    EXPECT_EQ(f.catalogChanges, 1);
    EXPECT_EQ(f.store.scalar("SELECT count(*) FROM media_items"), 7);
    // Both came from the portal, so nothing is sent back.
    EXPECT_TRUE(f.portal.requests(QStringLiteral("playlist_save")).isEmpty());
}

TEST(PortalSync, UnchangedOrGuideOnlyChangesAreNotImportedAgain) {
    PortalFixture f;
    const qint64 a = f.portal.addPlaylist(f.xtream(QStringLiteral("Anbieter A")));
    f.start();
    // last_sync is taken after the first import, so a second import would show up as a new
    // timestamp.
    const QStringList synced = f.store.column("SELECT last_sync FROM playlists");
    // The catalog's requests; the guide is read in the background after every import.
    const auto catalogRequests = [&f] {
        const QList<LocalProvider::Request> all = f.provider.requests();
        return std::count_if(all.cbegin(), all.cend(), [](const auto& r) { return r.path != u"/xmltv.php"; });
    };
    const auto providerRequests = catalogRequests();
    f.messages.clear();

    // Only the guide address changes, so the test expects no new catalog request, an unchanged
    // last_sync, no message and still a single catalog change.
    f.portal.changePlaylist(a, {{"epg_url", f.provider.base() + QStringLiteral("/guide.xml")}});
    f.start();

    EXPECT_EQ(catalogRequests(), providerRequests);
    EXPECT_EQ(f.store.column("SELECT last_sync FROM playlists"), synced);
    EXPECT_TRUE(f.messages.isEmpty());
    EXPECT_EQ(f.catalogChanges, 1);
}

TEST(PortalSync, ChangedPasswordIsImportedIntoTheSameRowAndFavouritesStay) {
    PortalFixture f;
    const qint64 a = f.portal.addPlaylist(f.xtream(QStringLiteral("Anbieter A")));
    f.start();
    // The local row id is kept to show that the reimport updates this row instead of adding a new
    // one.
    const qint64 row = f.store.scalar("SELECT id FROM playlists");
    const auto channels = await(f.store.db().catalog().itemsPage(MediaKind::live, 0, 10, std::nullopt));
    ASSERT_FALSE(channels.isEmpty());
    // A favourite on the first channel must survive the reimport, matched by item key.
    ASSERT_TRUE(await(f.store.db().userLists().toggleFavorite(channels.first())));
    f.messages.clear();

    // Provider and portal both move to the same new password before the next start.
    f.provider.setAccount(QStringLiteral("user"), QStringLiteral("neu"));
    f.portal.changePlaylist(a, {{"password", "neu"}});
    f.start();

    EXPECT_EQ(f.store.column("SELECT id || '|' || password || '|' || remote_id FROM playlists"),
              QStringList{QStringLiteral("%1|neu|%2").arg(row).arg(a)});
    EXPECT_EQ(f.messages, (QStringList{"Aktualisiere „Anbieter A“ …",
                                       "„Anbieter A“ geladen: 2 Sender · 2 Filme · 1 Serien"}));
    const auto favourites = await(f.store.db().userLists().favoriteItems(MediaKind::live));
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_EQ(favourites.first().itemKey, channels.first().itemKey);
    // Two catalog changes: the first import and the reimport.
    EXPECT_EQ(f.catalogChanges, 2);
}

// The sync imports again what the portal changed: the parental locks stay, by key and by name.
TEST(PortalSync, ReimportingKeepsTheLocks) {
    PortalFixture f;
    const qint64 a = f.portal.addPlaylist(f.xtream(QStringLiteral("Anbieter A")));
    f.start();
    const auto channels = await(f.store.db().catalog().itemsPage(MediaKind::live, 0, 10, std::nullopt));
    const auto films = await(f.store.db().catalog().itemsPage(MediaKind::movie, 0, 10, std::nullopt));
    const auto categories = await(f.store.db().catalog().categoriesWithItems(MediaKind::movie));
    ASSERT_GE(channels.size(), 2);
    ASSERT_FALSE(films.isEmpty());
    ASSERT_FALSE(categories.isEmpty());
    // One channel and one film category are locked before the reimport. The channel lock is stored
    // by item key, the category lock by kind and name.
    await(f.store.db().curation().setEntriesLocked({*channels.first().itemKey}, true));
    await(f.store.db().curation().setCategoriesLocked(MediaKind::movie, {categories.first().name}, true));
    const QStringList locks = f.store.column(
        "SELECT item_key FROM locked_entries UNION ALL SELECT kind || ':' || name FROM locked_categories");

    f.provider.setAccount(QStringLiteral("user"), QStringLiteral("neu"));
    f.portal.changePlaylist(a, {{"password", "neu"}});
    f.start();
    ASSERT_EQ(f.catalogChanges, 2);

    // The lock rows are unchanged. The locked channel is missing from the live page while the
    // second channel is still listed, and the locked category is still flagged and counts no
    // items.
    EXPECT_EQ(f.store.column("SELECT item_key FROM locked_entries UNION ALL SELECT kind || ':' || name FROM "
                             "locked_categories"),
              locks);
    QStringList live;
    for (const MediaItem& m : await(f.store.db().catalog().itemsPage(MediaKind::live, 0, 10, std::nullopt)))
        live << *m.itemKey;
    EXPECT_FALSE(live.contains(*channels.first().itemKey));
    EXPECT_TRUE(live.contains(*channels[1].itemKey));
    const auto chips = await(f.store.db().catalog().categoriesWithItems(MediaKind::movie));
    ASSERT_FALSE(chips.isEmpty());
    EXPECT_TRUE(chips.first().locked);
    EXPECT_EQ(await(f.store.db().catalog().countItems(MediaKind::movie, chips.first().id)), 0);
}

TEST(PortalSync, PlaylistAddedWhileThePortalWasUnreachableIsPushedAtTheNextStart) {
    PortalFixture f;
    // With the portal unreachable the playlist exists on the device only, and the "-" in its row
    // means it has no remote id yet.
    ASSERT_TRUE(f.client.setEndpoint(PortalFixture::unreachable()));
    const qint64 local = f.importLocally(QStringLiteral("Vom Gerät"));
    f.start();
    EXPECT_EQ(f.playlistRows(), QStringList{"Vom Gerät|-"});

    ASSERT_TRUE(f.client.setEndpoint(f.endpoint()));
    f.start();

    // The next reachable start sends exactly one playlist_save, and its first six fields come in
    // this order.
    const auto saves = f.portal.requests(QStringLiteral("playlist_save"));
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(saves.first().fieldOrder.mid(0, 6),
              (QStringList{"name", "kind", "url", "username", "password", "epg_url"}));
    EXPECT_EQ(saves.first().json.value("url").toString(), f.provider.base() + QStringLiteral("/list.m3u"));
    EXPECT_EQ(saves.first().json.value("username").toString(), QString()); // absent values go as ""
    // The portal's new id becomes the row's remote id, while the local row id stays the same.
    const qint64 remote = f.portal.playlists().firstKey();
    EXPECT_EQ(f.playlistRows(), QStringList{QStringLiteral("Vom Gerät|%1").arg(remote)});
    EXPECT_EQ(f.store.scalar("SELECT id FROM playlists"), local);
    // Pushing changes no catalog; the next start finds it on the portal and leaves it alone.
    EXPECT_EQ(f.catalogChanges, 0);
    // A third start sends no second save and writes no message.
    f.start();
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).size(), 1);
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(PortalSync, PlaylistDeletedOnThePortalIsDeletedHereAndFailedImportsDoNotStopTheSync) {
    PortalFixture f;
    const qint64 a = f.portal.addPlaylist(f.xtream(QStringLiteral("Anbieter A")));
    f.portal.addPlaylist(f.m3u(QStringLiteral("Liste B")));
    f.start();
    f.messages.clear();

    // One playlist is removed on the portal and one with a wrong password is added. The failed
    // import gets its message before the deletion is reported, and Liste B stays.
    f.portal.removePlaylist(a);
    f.portal.addPlaylist(f.xtream(QStringLiteral("Falsches Passwort"), QStringLiteral("falsch")));
    f.start();

    EXPECT_EQ(f.store.column("SELECT name FROM playlists ORDER BY id"), QStringList{"Liste B"});
    EXPECT_EQ(f.messages, (QStringList{"Lade Playlist „Falsches Passwort“ aus dem Portal …",
                                       "„Falsches Passwort“ konnte nicht geladen werden.",
                                       "Playlist „Anbieter A“ wurde im Portal gelöscht."}));
    // Only Liste B's 1 channel and 1 film remain.
    EXPECT_EQ(f.store.scalar("SELECT count(*) FROM media_items"), 2);
    EXPECT_EQ(f.catalogChanges, 2);
}

// Each row: how the portal fails, and at which request.
struct Unreachable {
    // The label becomes the instantiated test's name.
    const char* label;
    Misbehaviour how;
    const char* action; // nullptr: every action
};

class PortalSyncWithBrokenPortal : public ::testing::TestWithParam<Unreachable> {};

TEST_P(PortalSyncWithBrokenPortal, ChangesNothing) {
    const Unreachable& row = GetParam();
    PortalFixture f;
    // A state in which a running sync would import, push and delete something.
    const qint64 kept = f.portal.addPlaylist(f.m3u(QStringLiteral("Liste B")));
    f.start();
    // Removing "kept" from the portal means a sync would delete its row; "Neu im Portal" would be
    // imported and "Vom Gerät" pushed.
    f.portal.removePlaylist(kept);
    f.portal.addPlaylist(f.m3u(QStringLiteral("Neu im Portal")));
    f.importLocally(QStringLiteral("Vom Gerät"));
    const QStringList before = f.playlistRows();
    const auto savesBefore = f.portal.requests(QStringLiteral("playlist_save")).size();
    f.messages.clear();
    f.catalogChanges = 0;

    // The status case answers 503; the other cases misbehave in their own way. Each fails at the
    // named action, or at every action when action is null.
    if (row.how == Misbehaviour::status)
        f.portal.answerStatus(503, row.action ? QString::fromLatin1(row.action) : QString());
    else
        f.portal.misbehave(row.how, row.action ? QString::fromLatin1(row.action) : QString());
    f.start();

    // Rows, saves, messages and catalog changes all match the state before the failing start.
    EXPECT_EQ(f.playlistRows(), before);
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).size(), savesBefore);
    EXPECT_TRUE(f.messages.isEmpty()) << f.messages.join(u'\n').toStdString();
    EXPECT_EQ(f.catalogChanges, 0);
}

// The last row fails only the hello action with wrong types; every other row except the status and
// slow ones targets playlists or every action.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortalSyncWithBrokenPortal,
    ::testing::Values(Unreachable{"status", Misbehaviour::status, nullptr},
                      Unreachable{"slow", Misbehaviour::slow, nullptr},
                      Unreachable{"invalidUtf8", Misbehaviour::invalidUtf8, "playlists"},
                      Unreachable{"invalidJson", Misbehaviour::invalidJson, "playlists"},
                      Unreachable{"notAnObject", Misbehaviour::notAnObject, nullptr},
                      Unreachable{"playlistsNotAnArray", Misbehaviour::wrongTypes, "playlists"},
                      Unreachable{"helloWithoutDeviceKey", Misbehaviour::wrongTypes, "hello"}),
    [](const auto& info) { return std::string(info.param.label); });
