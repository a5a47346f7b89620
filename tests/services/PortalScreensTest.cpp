/*
 * Drives the device card, update notice and update banner QML against real services. Screen starts
 * AppServices over a temporary store and publishes it through ServiceScope before any QML loads.
 * It then shows one QML snippet in a window and reads items found by objectName. Tests change the
 * local portal's device record or update offer, run refresh or check, and compare the German
 * texts, visibility and focus on screen. SilentPlatform lets an install go as far as the signature
 * check, which always reports "unsigniert", so no installer is ever started. One test checks the
 * login link alone, without a window.
 */
#include "LocalPortal.h"
#include "TestSupport.h"

#include "AppServices.h"
#include "DeviceCardSupport.h"
#include "Localization.h"
#include "PortalClient.h"
#include "PortalHttp.h"
#include "QrCodeImage.h"
#include "Store.h"
#include "UpdatePlatform.h"
#include "UpdateService.h"

#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// The real services over a real store, and a window showing one QML snippet that uses them.
struct Screen {
    // Declared first so it is destroyed last, after the services that keep their store inside it.
    TempDir dir;
    std::unique_ptr<AppServices> services;
    // Declared after services, so the engine and its QML objects are destroyed before the services
    // they use.
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    // The default empty endpoint means the services talk to no portal.
    explicit Screen(PortalEndpoint portal = {}) {
        services.reset(await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")), {}, portal)));
        ServiceScope::setInstance(services.get());
        registerTranslationEngine(&engine);
        engine.addImportPath(QStringLiteral("qrc:/"));
    }
    ~Screen() {
        // The component cache is cleared while the scope instance is still set; the instance is
        // cleared after it.
        engine.clearComponentCache();
        ServiceScope::setInstance(nullptr);
    }

    void show(const QByteArray& content) {
        // The snippet goes inside a Window that imports every application module, e.g. "DeviceCard
        // { … }" becomes the window's child.
        engine.loadData(
            "import QtQuick\nimport Koru42.Theme\nimport Koru42.Focus\nimport Koru42.Controls\nimport "
            "Koru42.L10n\nimport Koru42.Services\nimport Koru42.Player\nimport Koru42.Update\nimport "
            "Koru42.Settings\nimport Koru42.Shell\nWindow { width: 440; height: 560; visible: true; "
            "color: Theme.background\n" +
            content + "\n}");
        // An ASSERT in this helper only returns from show; the calling test then fails on a null
        // window.
        ASSERT_FALSE(engine.rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // Activation is awaited so that focus checks such as hasActiveFocus hold.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Searches the window's object tree by objectName; yields nullptr when nothing matches.
    QQuickItem* item(const char* name) const { return window->findChild<QQuickItem*>(QLatin1String(name)); }
    QString text(const char* name) const {
        QQuickItem* found = item(name);
        // "<missing>" turns an absent item into a text mismatch instead of a null dereference.
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    // Text of a labelled value of the device card: its caption and value.
    QString value(const char* name) const {
        QQuickItem* found = item(name);
        if (!found)
            return QStringLiteral("<missing>");
        // E.g. caption "Portal" and value "portal.koru42.app/device" give "Portal:
        // portal.koru42.app/device".
        return found->property("caption").toString() + QStringLiteral(": ") +
               found->property("value").toString();
    }
    bool shown(const char* name) const {
        QQuickItem* found = item(name);
        // An absent item counts as not shown.
        return found && found->isVisible();
    }
    // Saves what the window shows when KORU42_SCREENSHOT_DIR is set, for a look by eye.
    void snapshot(const QString& name) {
        const QString folder = qEnvironmentVariable("KORU42_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        // A short wait lets pending changes render before the grab.
        QTest::qWait(50);
        window->grabWindow().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
};

// Claims to install updates, but every signature check fails with "unsigniert", and browser
// opening and quitting do nothing.
struct SilentPlatform final : UpdatePlatform {
    bool installsUpdates() const override { return true; }
    QString tempFolder() const override { return QDir::tempPath(); }
    bool openInBrowser(const QUrl&) override { return false; }
    std::optional<PlatformProblem> signatureProblem(const QString&) override {
        return PlatformProblem{QStringLiteral("unsigniert"), {}};
    }
    std::optional<PlatformProblem> startDetached(const QString&, const QStringList&) override {
        return std::nullopt;
    }
    void quitApplication() override {}
};

} // namespace

// With or without a trailing slash, the link gets exactly one; "+", " " and "&" in the key become
// %2B, %20 and %26.
TEST(DeviceCard, LoginLinkEncodesAddressAndKeyAndAddsOneSlash) {
    const struct {
        const char* portal;
        const char* expected;
    } cases[] = {
        {"https://portal.example/device",
         "https://portal.example/device/?mac=3A%3A1F%3A08%3AC2%3A9E%3A44&key=K%2B1%20%26"},
        {"https://portal.example/device/",
         "https://portal.example/device/?mac=3A%3A1F%3A08%3AC2%3A9E%3A44&key=K%2B1%20%26"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceCardSupport::loginLink(QString::fromLatin1(c.portal),
                                               QStringLiteral("3A:1F:08:C2:9E:44"), QStringLiteral("K+1 &")),
                  QString::fromLatin1(c.expected));
}

TEST(DeviceCard, ShowsTheAddressFirstAndTheKeyPortalAndQrCodeOnceThePortalAnswered) {
    LocalPortal portal;
    Screen screen(PortalEndpoint{QUrl(portal.base())});
    screen.show("DeviceCard { objectName: 'card'; x: 30; y: 20; width: 380 }");
    const DeviceIdentity identity = await(DeviceIdentity::load());
    // The card fills its address line later, so the test polls until it ends with the device's
    // mac.
    ASSERT_TRUE(waitUntil([&] { return screen.value("macValue").endsWith(identity.mac); }));

    // Before any refresh the card has no key.
    EXPECT_EQ(screen.value("keyValue"), QStringLiteral("Geräteschlüssel: noch nicht verbunden"));
    EXPECT_FALSE(screen.shown("qrCode"));
    EXPECT_FALSE(screen.shown("portalValue"));
    EXPECT_EQ(screen.text("detectedLine"), QStringLiteral("Erkannt als Computer · KORU42 0.6.3"));
    screen.snapshot(QStringLiteral("device-card-before"));

    // A record without a login page: the key, but neither QR code nor portal line.
    portal.setDevice(QJsonObject{{"device_key", "K7-2Q9X"}});
    // The refreshed record reaches the card without any further step.
    ASSERT_TRUE(await(screen.services->portal()->refresh()));
    EXPECT_EQ(screen.value("keyValue"), QStringLiteral("Geräteschlüssel: K7-2Q9X"));
    EXPECT_FALSE(screen.shown("qrCode"));
    EXPECT_FALSE(screen.shown("portalValue"));

    portal.setDevice(
        QJsonObject{{"device_key", "K7-2Q9X"}, {"portal_url", "https://portal.koru42.app/device"}});
    ASSERT_TRUE(await(screen.services->portal()->refresh()));
    EXPECT_TRUE(screen.shown("qrCode"));
    // The portal line shows the URL without its scheme.
    EXPECT_EQ(screen.value("portalValue"), QStringLiteral("Portal: portal.koru42.app/device"));
    auto* qr = qobject_cast<QrCodeImage*>(screen.item("qrCodeImage"));
    ASSERT_NE(qr, nullptr);
    EXPECT_EQ(qr->text(), DeviceCardSupport::loginLink(QStringLiteral("https://portal.koru42.app/device"),
                                                       identity.mac, QStringLiteral("K7-2Q9X")));
    // The code keeps a fixed 168 by 168 size.
    EXPECT_EQ(QSizeF(qr->width(), qr->height()), QSizeF(168, 168));
    // A real code: the finder pattern's dark corner and its light separator.
    EXPECT_GE(qr->moduleCount(), 21);
    EXPECT_TRUE(qr->isDark(0, 0));
    EXPECT_FALSE(qr->isDark(7, 7));
    screen.snapshot(QStringLiteral("device-card-after"));
}

TEST(DeviceCard, OpenedAfterTheStartSyncShowsTheDeviceAddress) {
    LocalPortal portal;
    Screen screen(PortalEndpoint{QUrl(portal.base())});
    // The start's requests come first, as when the settings are opened later in the run.
    await(screen.services->portal()->start([] {}));
    // The start sent only hello and the playlist list.
    ASSERT_EQ(portal.requests().size(), 2); // hello, playlists
    screen.show("DeviceCard { objectName: 'card'; x: 30; y: 20; width: 380 }");
    const DeviceIdentity identity = await(DeviceIdentity::load());
    EXPECT_TRUE(waitUntil([&] {
        return screen.value("macValue") == QStringLiteral("MAC-Adresse: ") + identity.mac;
    })) << screen.value("macValue").toStdString();
    // The card is created after the start, yet shows the key of the record that start fetched.
    EXPECT_EQ(screen.value("keyValue"), QStringLiteral("Geräteschlüssel: K7-2Q9X"));
}

TEST(UpdateContent, MandatoryOfferHasNoLaterButtonAndShowsAFailedInstallUnderTheButton) {
    LocalPortal portal;
    Screen screen(PortalEndpoint{QUrl(portal.base())});
    screen.services->updates()->setPlatform(std::make_unique<SilentPlatform>());
    portal.setUpdate(QJsonObject{{"version", "2.1.0"},
                                 {"build", 21},
                                 {"mandatory", true},
                                 {"notes", "Schnellerer Senderwechsel und neue Sortierung."},
                                 {"url", portal.base() + QStringLiteral("missing/setup.exe")}});
    await(screen.services->updates()->check());
    screen.show("UpdateNotice { anchors.fill: parent }");

    EXPECT_EQ(screen.text("title"), QStringLiteral("Update erforderlich: Version 2.1.0"));
    EXPECT_TRUE(screen.shown("installButton"));
    // A mandatory update leaves no way to postpone it.
    EXPECT_FALSE(screen.shown("laterButton"));
    // The install button takes focus by itself.
    EXPECT_TRUE(screen.item("installButton")->hasActiveFocus());
    // Emits the button's clicked signal by name, as a press would.
    QMetaObject::invokeMethod(screen.item("installButton"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return screen.shown("failure"); }));
    EXPECT_EQ(screen.text("failure"), QStringLiteral("Download fehlgeschlagen (404)."));
    // After the failure the button stays, so the install can be tried again.
    EXPECT_TRUE(screen.shown("installButton"));
    screen.snapshot(QStringLiteral("update-notice-failed"));
}

TEST(UpdateBanner, OffersLaterForAnOptionalUpdateAndDisappearsWithIt) {
    LocalPortal portal;
    Screen screen(PortalEndpoint{QUrl(portal.base())});
    screen.services->updates()->setPlatform(std::make_unique<SilentPlatform>());
    screen.show("UpdateBanner { objectName: 'banner'; x: 20; y: 20; width: 400 }");
    // Before any check, no offer exists and the banner stays hidden.
    EXPECT_FALSE(screen.shown("banner"));

    // Notes of whitespace only count as blank.
    portal.setUpdate(QJsonObject{{"version", "2.1.0"}, {"build", 21}, {"notes", "  "}});
    await(screen.services->updates()->check());
    ASSERT_TRUE(screen.shown("banner"));
    EXPECT_EQ(screen.text("title"), QStringLiteral("Neue Version 2.1.0 verfügbar"));
    EXPECT_FALSE(screen.shown("notes")); // blank notes are left out
    EXPECT_TRUE(screen.shown("laterButton"));
    screen.snapshot(QStringLiteral("update-banner"));

    QMetaObject::invokeMethod(screen.item("laterButton"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return !screen.shown("banner"); }));
    // "Later" stores the offered build so this build is skipped from then on.
    EXPECT_EQ(await(screen.services->store()->readSetting(QStringLiteral("update_skip_build"))),
              QStringLiteral("21"));
}

TEST(UpdateContent, DownloadOfUnknownLengthShowsARunningBarAtZeroPercentThenTheButtonAgain) {
    LocalPortal portal;
    // The installer file is served as the test's name describes, so the download runs without a
    // known length.
    portal.setFile(QStringLiteral("/setup.exe"), QByteArray(40000, 'x'), false, 60);
    Screen screen(PortalEndpoint{QUrl(portal.base())});
    screen.services->updates()->setPlatform(std::make_unique<SilentPlatform>());
    portal.setUpdate(QJsonObject{
        {"version", "2.1.0"}, {"build", 21}, {"url", portal.base() + QStringLiteral("setup.exe")}});
    await(screen.services->updates()->check());
    screen.show("UpdateBanner { x: 20; y: 20; width: 400 }");

    QMetaObject::invokeMethod(screen.item("installButton"), "clicked");
    ASSERT_TRUE(waitUntil([&] { return screen.shown("download"); }));
    // The buttons hide while a download runs, so no second install can start.
    EXPECT_FALSE(screen.shown("buttons")); // no second install while one runs
    // Without a known length the progress shows 0 %.
    EXPECT_EQ(screen.text("progressText"), QStringLiteral("Lade herunter … 0 %"));
    screen.snapshot(QStringLiteral("update-downloading"));
    // The test platform finds no signature, so the installer is never started.
    ASSERT_TRUE(waitUntil([&] { return screen.shown("failure"); }, 10000));
    EXPECT_EQ(screen.text("failure"), QStringLiteral("Update fehlgeschlagen: unsigniert"));
    // After the failure the buttons return and the download bar hides.
    EXPECT_TRUE(screen.shown("buttons"));
    EXPECT_FALSE(screen.shown("download"));
}
