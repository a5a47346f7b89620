#include "PortalFixture.h"

#include "AppServices.h"
#include "PlaylistImports.h"
#include "Store.h"
#include "UpdatePlatform.h"
#include "UpdateService.h"

#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// Installs updates or not, as the platform says; nothing is ever downloaded here.
struct StartPlatform final : UpdatePlatform {
    explicit StartPlatform(bool installs) : installs(installs) {}
    bool installsUpdates() const override { return installs; }
    QString tempFolder() const override { return QDir::tempPath(); }
    bool openInBrowser(const QUrl&) override { return false; }
    std::optional<PlatformProblem> signatureProblem(const QString&) override {
        return PlatformProblem{QStringLiteral("-"), {}};
    }
    std::optional<PlatformProblem> startDetached(const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void quitApplication() override {}
    bool installs;
};

QStringList actionsOf(const QList<LocalPortal::Request>& requests) {
    QStringList actions;
    for (const LocalPortal::Request& r : requests)
        actions << r.action;
    return actions;
}

} // namespace

// Two starts of the program on the same services, as the shell runs them, against a portal that checks
// the device on every request: each request after the first must still carry the device's identity.
TEST(PortalStart, EveryRequestOfTwoStartsCarriesTheDeviceIdentity) {
    const struct {
        const char* label;
        bool installsUpdates;
        QStringList firstStart;
    } cases[] = {
        {"platform installs updates", true, {"hello", "playlists", "playlist_save", "update"}},
        {"platform updates elsewhere", false, {"hello", "playlists", "playlist_save"}},
    };
    const DeviceIdentity identity = await(DeviceIdentity::load());
    ASSERT_FALSE(identity.mac.isEmpty() || identity.secret.isEmpty() || identity.platform.isEmpty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PortalFixture f; // its portal, provider and store; the services below bring their own client
        TempDir dir;
        std::unique_ptr<AppServices> services(
            await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")), {}, f.endpoint())));
        services->imports()->setProviderTimeoutMs(PortalFixture::kDownloadTimeoutMs);
        services->updates()->setPlatform(std::make_unique<StartPlatform>(c.installsUpdates));
        f.portal.addPlaylist(f.m3u(QStringLiteral("Vom Portal")));
        {
            SourceConfig config;
            config.kind = SourceKind::m3u;
            config.name = QStringLiteral("Vom Gerät");
            config.url = f.provider.base() + QStringLiteral("/list.m3u");
            CatalogImporter importer(*services->store());
            await(importer.run(config, {}, std::nullopt));
        }

        await(services->startSequence()->run());
        EXPECT_EQ(actionsOf(f.portal.requests()), c.firstStart);
        // The settings screen deletes the pushed playlist, then the program starts again.
        const QList<Playlist> stored = await(services->store()->userLists().userPlaylists());
        ASSERT_EQ(stored.size(), 2);
        const auto pushed = std::find_if(stored.cbegin(), stored.cend(),
                                         [](const Playlist& p) { return p.name == u"Vom Gerät"; });
        ASSERT_NE(pushed, stored.cend());
        ASSERT_TRUE(pushed->remoteId.has_value());
        await(services->portal()->deleteRemote(*pushed));
        await(services->store()->userLists().deletePlaylist(pushed->id));
        await(services->startSequence()->run());

        const QList<LocalPortal::Request> requests = f.portal.requests();
        QStringList expected = c.firstStart;
        expected << "playlist_delete"
                 << "hello"
                 << "playlists";
        if (c.installsUpdates)
            expected << "update";
        EXPECT_EQ(actionsOf(requests), expected);
        for (const LocalPortal::Request& r : requests) {
            SCOPED_TRACE(r.action.toStdString());
            EXPECT_EQ(r.refusal, QString());
            if (r.action == u"update") {
                // The update question names the system and the build, never the device.
                EXPECT_EQ(r.fieldOrder, (QStringList{"os", "build"}));
                continue;
            }
            EXPECT_EQ(r.json.value("mac").toString(), identity.mac);
            EXPECT_EQ(r.json.value("secret").toString(), identity.secret);
            EXPECT_EQ(r.json.value("platform").toString(), identity.platform);
        }
        // The sync took effect: the portal's playlist here, the device's gone from the portal.
        EXPECT_EQ(await(services->store()->userLists().userPlaylists()).size(), 1);
        EXPECT_EQ(f.portal.playlists().size(), 1);
        // What the device card reads is still the identity.
        EXPECT_EQ(services->portal()->property("identity").value<DeviceIdentity>(), identity);
    }
}
