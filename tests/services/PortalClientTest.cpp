/*
 * Exercises the portal client against a local test portal through PortalFixture, which wires a
 * real store, a local provider, the import service and a client pointed at that portal. Most tests
 * call refresh first, because the portal refuses devices that have not sent hello. They then drive
 * calls and read back what the portal recorded: action, content type, field order, parsed JSON and
 * refusal reason. They also check the client's device record or the store's playlist rows.
 * Misbehaviour modes make the portal fail in chosen ways, and behave() restores normal answers.
 * Further tests cover the endpoint rules shared by the client and the update service, a service
 * container started without an endpoint, and that no secret reaches Qt's message output.
 */
#include "PortalFixture.h"

#include "AppServices.h"
#include "AppVersion.h"
#include "Store.h"
#include "UpdateService.h"

#include <QHostAddress>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>

using namespace koru42;
using namespace koru42::test;
using Misbehaviour = LocalPortal::Misbehaviour;

TEST(PortalClient, PostsJsonWithTheActionsFieldsFollowedByTheDeviceFields) {
    PortalFixture f;
    const DeviceIdentity identity = await(DeviceIdentity::load());
    ASSERT_TRUE(await(f.client.refresh())); // the portal knows only devices that said hello
    const auto answer = await(
        f.client.callPortal(QStringLiteral("playlist_delete"),
                            {{QStringLiteral("id"), 7}, {QStringLiteral("mac"), QStringLiteral("given")}}));
    ASSERT_TRUE(answer.has_value());

    // requests() filtered by action; a single entry shows the client sent the call exactly once.
    const auto requests = f.portal.requests(QStringLiteral("playlist_delete"));
    ASSERT_EQ(requests.size(), 1);
    const LocalPortal::Request& r = requests.first();
    EXPECT_EQ(r.contentType, QStringLiteral("application/json"));
    // A given field of a common name gives way to the common one.
    EXPECT_EQ(r.fieldOrder,
              (QStringList{"id", "mac", "secret", "platform", "os", "device_type", "app_version"}));
    EXPECT_EQ(r.json.value("id").toInteger(), 7);
    EXPECT_EQ(r.json.value("mac").toString(), identity.mac);
    EXPECT_EQ(r.json.value("secret").toString(), identity.secret);
    EXPECT_EQ(r.json.value("platform").toString(), identity.platform);
    // "desktop" follows from the fixture building its client with DeviceKind::Desktop.
    EXPECT_EQ(r.json.value("device_type").toString(), QStringLiteral("desktop"));
    EXPECT_EQ(r.json.value("app_version").toString(), appVersionText());
}

TEST(PortalClient, CallYieldsNothingForEveryKindOfBrokenAnswer) {
    PortalFixture f;
    const struct {
        const char* label;
        Misbehaviour how;
    } cases[] = {{"status 500 with a valid body", Misbehaviour::status},
                 {"slower than the time-out", Misbehaviour::slow},
                 {"invalid UTF-8", Misbehaviour::invalidUtf8},
                 {"invalid JSON", Misbehaviour::invalidJson},
                 {"an array", Misbehaviour::notAnObject}};
    // All cases run on one fixture; SCOPED_TRACE tags any failed expectation with the case's
    // label.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        f.portal.misbehave(c.how);
        EXPECT_EQ(await(f.client.callPortal(QStringLiteral("hello"))), std::nullopt);
    }
    // With normal answers restored, a hello succeeds again, so the nullopts above came from the
    // portal's failure modes and not from a broken client.
    f.portal.behave();
    EXPECT_NE(await(f.client.callPortal(QStringLiteral("hello"))), std::nullopt);

    // A loopback http address is accepted by setEndpoint, but nothing listens on port 1, so the
    // call gets no answer at all.
    ASSERT_TRUE(f.client.setEndpoint(PortalFixture::unreachable()));
    EXPECT_EQ(await(f.client.callPortal(QStringLiteral("hello"))), std::nullopt);
}

TEST(PortalClient, RefreshKeepsTheDeviceRecordOfTheLastGoodHello) {
    PortalFixture f;
    QList<QVariant> seen;
    // Each emission records the device property as read through Qt's meta-object system, so seen
    // holds one entry per change signal.
    QObject::connect(&f.client, &PortalClient::deviceChanged, [&] { seen << f.client.property("device"); });

    f.portal.setDevice(QJsonObject{{"device_key", "K1"}});
    EXPECT_TRUE(await(f.client.refresh()));
    // A record with a key but no portal_url yields a device with no portal URL.
    EXPECT_EQ(f.client.device(), (PortalDevice{QStringLiteral("K1"), std::nullopt}));

    f.portal.setDevice(QJsonObject{{"device_key", "K1"}, {"portal_url", "https://portal.example/device"}});
    EXPECT_TRUE(await(f.client.refresh()));
    EXPECT_EQ(f.client.device(),
              (PortalDevice{QStringLiteral("K1"), QStringLiteral("https://portal.example/device")}));

    // No usable record: false, and what was known stays.
    f.portal.setDevice(QJsonObject{{"portal_url", "https://elsewhere.example/"}});
    EXPECT_FALSE(await(f.client.refresh()));
    f.portal.setDevice(std::nullopt);
    EXPECT_FALSE(await(f.client.refresh()));
    // Only hello answers with wrongly typed fields; other actions behave.
    f.portal.misbehave(Misbehaviour::wrongTypes, QStringLiteral("hello"));
    EXPECT_FALSE(await(f.client.refresh()));
    // The record of the second good hello survives all three failed refreshes.
    EXPECT_EQ(f.client.device()->portalUrl, QStringLiteral("https://portal.example/device"));
    // Two emissions: one for each good hello that changed the record; the failures emitted
    // nothing.
    EXPECT_EQ(seen.size(), 2);
}

TEST(PortalClient, DeleteRemoteAsksThePortalOnlyForPlaylistsThatReachedIt) {
    PortalFixture f;
    ASSERT_TRUE(await(f.client.refresh()));
    // The portal's own id for the playlist, which the client needs in order to delete it.
    const qint64 remote = f.portal.addPlaylist(f.m3u(QStringLiteral("B")));
    Playlist playlist;
    playlist.name = QStringLiteral("B");
    // Without a remoteId the client sends no delete request.
    await(f.client.deleteRemote(playlist));
    EXPECT_TRUE(f.portal.requests(QStringLiteral("playlist_delete")).isEmpty());

    playlist.remoteId = remote;
    // Once remoteId names the portal's copy, the delete reaches the portal and removes it.
    await(f.client.deleteRemote(playlist));
    EXPECT_TRUE(f.portal.playlists().isEmpty());
}

TEST(PortalClient, PushKeepsTheRemoteIdWhenTheSaveFailsOrAnswersNoNumber) {
    PortalFixture f;
    ASSERT_TRUE(await(f.client.refresh()));
    const qint64 id = f.importLocally(QStringLiteral("Vom Gerät"));
    // A failing status and an answer without a usable id both must leave the row's remote_id
    // unset.
    for (Misbehaviour how : {Misbehaviour::status, Misbehaviour::wrongTypes}) {
        f.portal.misbehave(how, QStringLiteral("playlist_save"));
        await(f.client.pushPlaylist(id));
        // "-" is playlistRows' COALESCE for a NULL remote_id.
        EXPECT_EQ(f.playlistRows(), QStringList{"Vom Gerät|-"});
    }
    f.portal.behave();
    await(f.client.pushPlaylist(id));
    // After one successful push the portal holds exactly one playlist, so its first key is the new
    // remote id.
    const qint64 remote = f.portal.playlists().firstKey();
    EXPECT_EQ(f.playlistRows(), QStringList{QStringLiteral("Vom Gerät|%1").arg(remote)});
    // A second push names the portal copy, so the portal updates it instead of adding one.
    await(f.client.pushPlaylist(id));
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).last().json.value("id").toInteger(), remote);
    EXPECT_EQ(f.portal.playlists().size(), 1);
}

TEST(PortalClient, PortalRefusesRequestsWithoutTheIdentityOfTheHello) {
    // The test portal itself: what a real portal checks, so that a client sending the wrong identity
    // fails here as it would there.
    PortalFixture f;
    const DeviceIdentity identity = await(DeviceIdentity::load());
    // Posts raw bodies through portalPost, bypassing the client; yields the HTTP status, or
    // nullopt when no answer came.
    const auto post = [&f](const char* action, const QByteArray& body) -> std::optional<int> {
        const auto answer = await(portalPost(f.endpoint(), QString::fromLatin1(action), body,
                                             QByteArrayLiteral("application/json")));
        return answer ? answer->status : std::nullopt;
    };
    // Left without its closing brace so each use appends "}" to finish the object.
    const QByteArray device = QStringLiteral(R"({"mac":"%1","secret":"%2","platform":"linux")")
                                  .arg(identity.mac, identity.secret)
                                  .toUtf8();
    const QByteArray otherSecret =
        QStringLiteral(R"({"mac":"%1","secret":"x","platform":"linux"})").arg(identity.mac).toUtf8();
    EXPECT_EQ(post("playlists", device + "}"), 403); // no hello yet: unknown device
    // A hello with empty identity fields is a bad request (400), not an unknown device (403).
    EXPECT_EQ(post("hello", R"({"mac":"","secret":"","platform":""})"), 400);
    EXPECT_EQ(post("hello", device + "}"), 200);
    EXPECT_EQ(post("playlists", device + "}"), 200);
    // Known mac but a different secret is refused like an unknown device.
    EXPECT_EQ(post("playlists", otherSecret), 403);
    // A save without identity is refused with 400, and the check below shows nothing was stored.
    EXPECT_EQ(post("playlist_save", R"({"name":"X","mac":"","secret":""})"), 400);
    EXPECT_TRUE(f.portal.playlists().isEmpty());
    // Refusal reasons in request order; accepted requests carry an empty reason.
    QStringList refusals;
    for (const LocalPortal::Request& r : f.portal.requests())
        refusals << r.refusal;
    EXPECT_EQ(refusals, (QStringList{"unknown device", "missing mac or secret", "", "", "wrong secret",
                                     "missing mac or secret"}));
}

// Qt sends a request again when its connection closes before the answer. A question may go again; a
// save or a delete must not, or the portal would apply it twice.
TEST(PortalClient, CallsThatChangeThePortalAreNotRepeatedWhenTheConnectionDrops) {
    PortalFixture f;
    ASSERT_TRUE(await(f.client.refresh()));
    const qint64 local = f.importLocally(QStringLiteral("Vom Gerät"));
    const qint64 remote = f.portal.addPlaylist(f.m3u(QStringLiteral("Vom Portal")));
    // Each case on new connections: Qt's budget of repeats belongs to a connection and is spent by the
    // case before.
    const auto dropNext = [&f](const char* action) {
        // Normal answers and fresh connections first, then the drop is set for the one named
        // action only.
        f.portal.behave();
        sharedNetworkManager()->clearConnectionCache();
        f.portal.misbehave(Misbehaviour::drop, QString::fromLatin1(action));
    };

    dropNext("hello");
    EXPECT_FALSE(await(f.client.refresh()));
    // More than two hellos arrived: the client's one plus the repeats Qt made on its own.
    EXPECT_GT(f.portal.requests(QStringLiteral("hello")).size(), 2); // the first hello, then Qt's repeats

    dropNext("playlist_save");
    await(f.client.pushPlaylist(local));
    // One save request: Qt did not repeat it after the drop.
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).size(), 1);
    // Two playlists: the portal's own plus the device's, stored although the answer was lost.
    EXPECT_EQ(f.portal.playlists().size(), 2);               // stored once
    // The local row keeps no remote id, since the client saw no answer.
    EXPECT_EQ(f.playlistRows(), QStringList{"Vom Gerät|-"}); // and not taken for a success here

    dropNext("playlist_delete");
    EXPECT_EQ(await(f.client.callPortal(QStringLiteral("playlist_delete"), {{QStringLiteral("id"), remote}})),
              std::nullopt);
    // The delete went out once, took effect on the portal, and still yielded nullopt to the
    // caller.
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_delete")).size(), 1);
    EXPECT_FALSE(f.portal.playlists().contains(remote));

    // Once the connection holds, the same calls go through.
    f.portal.behave();
    await(f.client.pushPlaylist(local));
    // The local row never got a remote id, so this save goes out without one and the portal adds a
    // further playlist.
    EXPECT_EQ(f.portal.requests(QStringLiteral("playlist_save")).size(), 2);
    const QList<qint64> ids = f.portal.playlists().keys();
    // The row now carries the portal's last key, the copy added by this save.
    EXPECT_EQ(f.playlistRows(), QStringList{QStringLiteral("Vom Gerät|%1").arg(ids.last())});
}

TEST(PortalClient, PortalAddressMustBeHttpsUnlessItIsThisMachine) {
    // The endpoint built into the program must itself pass the https-or-loopback rule.
    const QUrl built = PortalEndpoint::built().base;
    EXPECT_TRUE(built.scheme() == u"https" || QHostAddress(built.host()).isLoopback());
    // Both holders of an endpoint check it the same way; a refused one changes nothing.
    StoreFixture store;
    CatalogRevision revision;
    PlaylistImports imports(&store.db(), &revision);
    // Both holders start with an empty endpoint.
    PortalClient client(&store.db(), imports, DeviceKind::Desktop, PortalEndpoint{});
    UpdateService updates(&store.db(), PortalEndpoint{});
    const struct {
        const char* holder;
        // A setter and getter per holder, so the same table of addresses runs against each.
        std::function<bool(const PortalEndpoint&)> set;
        std::function<PortalEndpoint()> current;
    } holders[] = {
        {"portal client", [&](const PortalEndpoint& e) { return client.setEndpoint(e); },
         [&] { return client.endpoint(); }},
        {"updates", [&](const PortalEndpoint& e) { return updates.setEndpoint(e); },
         [&] { return updates.endpoint(); }},
    };
    for (const auto& [holder, set, current] : holders) {
        SCOPED_TRACE(holder);
        // Taken once per holder; every refused address must leave exactly this endpoint in place.
        const PortalEndpoint before = current();
        // Refused: plain http to a non-loopback host, ftp even on loopback, an https path without
        // a trailing slash, file, and empty.
        for (const char* refused : {"http://portal.example/", "http://10.0.0.1/", "ftp://127.0.0.1/",
                                    "https://portal.example/no-slash", "file:///tmp/", ""}) {
            SCOPED_TRACE(refused);
            EXPECT_FALSE(set(PortalEndpoint{QUrl(QString::fromLatin1(refused))}));
            EXPECT_EQ(current(), before);
        }
        for (const char* accepted : {"https://portal.example/", "http://127.0.0.1:8080/", "http://[::1]:9/",
                                     "http://localhost/p/"}) {
            // Accepted endpoints are compared whole, so the 700 ms timeout must be kept along with
            // the URL.
            EXPECT_TRUE(set(PortalEndpoint{QUrl(QString::fromLatin1(accepted)), 700})) << accepted;
            EXPECT_EQ(current(), (PortalEndpoint{QUrl(QString::fromLatin1(accepted)), 700}));
        }
    }
}

// A container started without an endpoint, as the tests' are, talks to no portal at all; one set later
// reaches every holder.
TEST(PortalClient, ServicesStartedWithoutAnEndpointSendNothing) {
    TempDir dir;
    std::unique_ptr<AppServices> services(
        await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")))));
    // Started without an endpoint, both holders keep the empty one.
    EXPECT_EQ(services->portal()->endpoint(), PortalEndpoint{});
    EXPECT_EQ(services->updates()->endpoint(), PortalEndpoint{});
    // With no endpoint, refresh fails without sending anything.
    EXPECT_FALSE(await(services->portal()->refresh()));
    LocalPortal portal;
    EXPECT_TRUE(services->setPortalEndpoint(PortalEndpoint{QUrl(portal.base())}));
    // One call on the container reaches the update service too.
    EXPECT_EQ(services->updates()->endpoint().base, QUrl(portal.base()));
    await(services->portal()->refresh());
    // After the set, the portal client reaches the local portal.
    EXPECT_FALSE(portal.requests().isEmpty());
    // A plain http non-loopback address is refused at container level, and the client keeps the
    // local portal.
    EXPECT_FALSE(services->setPortalEndpoint(PortalEndpoint{QUrl(QStringLiteral("http://portal.example/"))}));
    EXPECT_EQ(services->portal()->endpoint().base, QUrl(portal.base()));
}

namespace {

// Guards the log because Qt may call a message handler from any thread that logs.
std::mutex g_logMutex;
QStringList g_log;

// Type and context are ignored; only the text is checked for secrets.
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::lock_guard lock(g_logMutex);
    g_log << message;
}

} // namespace

TEST(PortalClient, NeitherTheDeviceSecretNorPlaylistPasswordsReachTheDebugOutput) {
    PortalFixture f;
    const QString secret = await(DeviceIdentity::load()).secret;
    // Cleared before the handler is installed, so only this test's messages are checked.
    g_log.clear();
    // The previous handler is kept so it can be restored after the sync.
    QtMessageHandler previous = qInstallMessageHandler(recordMessage);
    // A sync with failures everywhere: a rejected account, a failing save, then a failing portal.
    f.portal.addPlaylist(f.xtream(QStringLiteral("A"), QStringLiteral("geheim-1")));
    // The provider's account uses another password, so importing playlist "A" is rejected.
    f.provider.setAccount(QStringLiteral("user"), QStringLiteral("anders"));
    f.importLocally(QStringLiteral("Lokal"));
    // Every playlist_save answers 500, so pushing the locally imported playlist fails.
    f.portal.answerStatus(500, QStringLiteral("playlist_save"));
    f.start();
    // The second start meets a portal answering invalid JSON to every action.
    f.portal.misbehave(Misbehaviour::invalidJson);
    f.start();
    // Restored before the checks, so later messages go to the previous handler again.
    qInstallMessageHandler(previous);

    ASSERT_FALSE(g_log.isEmpty()); // the failures were reported
    // Every recorded line is searched for both the device secret and the playlist password.
    for (const QString& line : std::as_const(g_log)) {
        EXPECT_FALSE(line.contains(secret)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("geheim-1"))) << line.toStdString();
    }
}
