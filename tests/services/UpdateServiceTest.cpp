/*
 * Tests UpdateService against a local portal and a test platform. check() posts the running build
 * to the portal's update action and turns a usable answer into the available offer, and later()
 * stores the offered build as skipped. install() downloads the offered file into the platform's
 * temp folder, has its signature checked, starts it and asks the platform to quit. The test
 * platform records what is opened, verified and started in a shared log, and the fixture records
 * every progress value the service announces. Failures come back from install() as a message, and
 * a web page address is opened in the browser instead of being downloaded.
 */
#include "LocalPortal.h"
#include "StoreFixture.h"

#include "AppVersion.h"
#include "PortalHttp.h"
#include "UpdatePlatform.h"
#include "UpdateService.h"

#include <QFile>
#include <QJsonObject>
#include <QSemaphore>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace koru42;
using namespace koru42::test;
using Misbehaviour = LocalPortal::Misbehaviour;

namespace {

// Stands in for the system: records what would be opened and started, and says what the test wants
// about signatures and the browser.
struct TestUpdatePlatform final : UpdatePlatform {
    // The log sits behind a shared_ptr so the fixture can still read it after the platform is
    // moved into the service.
    struct Log {
        QList<QUrl> opened;
        QStringList verified;
        QList<QStringList> started; // program, then its arguments
        int quits = 0;
        std::function<void()> duringCheck; // runs inside the signature check
    };
    std::shared_ptr<Log> log = std::make_shared<Log>();
    QString folder;
    bool browserWorks = true;
    bool signed_ = true;

    bool installsUpdates() const override { return true; }
    QString tempFolder() const override { return folder; }
    bool openInBrowser(const QUrl& url) override {
        log->opened << url;
        return browserWorks;
    }
    // Logs the path, runs duringCheck, then reports a problem only when signed_ is false. An
    // unsigned install's answer is "Update fehlgeschlagen: " followed by this text.
    std::optional<PlatformProblem> signatureProblem(const QString& path) override {
        log->verified << path;
        if (log->duringCheck)
            log->duringCheck();
        if (signed_)
            return std::nullopt;
        return PlatformProblem{QStringLiteral("keine gültige Signatur"), {}};
    }
    // Records the program with its arguments and always reports success, so nothing is really
    // started.
    std::optional<PlatformProblem> startDetached(const QString& program,
                                                 const QStringList& arguments) override {
        log->started << (QStringList{program} + arguments);
        return std::nullopt;
    }
    // Counts quit requests instead of ending the test process.
    void quitApplication() override { ++log->quits; }
};

struct UpdateFixture {
    StoreFixture store;
    LocalPortal portal;
    TempDir temp;
    UpdateService updates{&store.db(), PortalEndpoint{QUrl(portal.base()), 1000}};
    std::shared_ptr<TestUpdatePlatform::Log> log;
    QList<QVariant> progress; // every announced value

    // Builds the test platform in the temp folder with the chosen signature and browser outcomes,
    // keeps its log, and hands the platform to the service. It then appends the progress property
    // on every progressChanged.
    explicit UpdateFixture(bool signedFiles = true, bool browserWorks = true) {
        auto platform = std::make_unique<TestUpdatePlatform>();
        platform->folder = temp.path();
        platform->signed_ = signedFiles;
        platform->browserWorks = browserWorks;
        log = platform->log;
        updates.setPlatform(std::move(platform));
        QObject::connect(&updates, &UpdateService::progressChanged,
                         [this] { progress << updates.property("progress"); });
    }

    // The version is "2.0." plus the build, so build 20 gives "2.0.20". The url key is left out
    // when url is null, which leads to the "no address" failure.
    void offer(qint64 build, bool mandatory, const QString& url = QString()) {
        QJsonObject update{{"version", QStringLiteral("2.0.%1").arg(build)},
                           {"build", build},
                           {"notes", "Neu"},
                           {"mandatory", mandatory}};
        if (!url.isNull())
            update.insert("url", url);
        portal.setUpdate(update);
    }
    // Offers `url`, checks, and installs; returns install()'s answer.
    std::optional<QString> installFrom(const QString& url) {
        // Build 20 is offered as not mandatory.
        offer(20, false, url);
        await(updates.check());
        EXPECT_TRUE(updates.updateAvailable());
        return await(updates.install());
    }
    // The service saves each download under this name, whatever the case of the link.
    QString installer() const { return temp.file(QStringLiteral("KORU42-Setup.exe")); }
};

// 300000 bytes in a repeating pattern, so a truncated or mangled download fails the byte
// comparison.
QByteArray installerBytes() {
    QByteArray bytes(300000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    return bytes;
}

} // namespace

TEST(UpdateService, ChecksWithTheRunningBuildAndAnnouncesTheOffer) {
    UpdateFixture f;
    // The offer uses odd types: a numeric version, a fractional build, no notes and the string
    // "true" as mandatory. The build 14.9 comes out as 14.
    f.portal.setUpdate(
        QJsonObject{{"version", 3}, {"build", 14.9}, {"url", "https://x/Setup.exe"}, {"mandatory", "true"}});
    await(f.updates.check());

    const auto requests = f.portal.requests(QStringLiteral("update"));
    ASSERT_EQ(requests.size(), 1);
    // The request names the os and the running build.
    EXPECT_EQ(requests.first().body,
              QStringLiteral(R"({"os":"windows","build":%1})").arg(appBuildNumber()).toUtf8());
    ASSERT_TRUE(f.updates.available());
    // Text forms of whatever the portal sent; a mandatory flag counts only as a real true.
    EXPECT_EQ(*f.updates.available(),
              (UpdateInfo{QStringLiteral("3"), 14, QString(), QStringLiteral("https://x/Setup.exe"), false}));
    // The offer also reads back through the "available" property as an UpdateInfo.
    const QVariant value = f.updates.property("available");
    EXPECT_EQ(value.value<UpdateInfo>().build, 14);
}

TEST(UpdateService, LaterSkipsThatBuildOnlyAndAMandatoryOfferIgnoresTheSkip) {
    {
        UpdateFixture f;
        f.offer(14, false);
        await(f.updates.check());
        ASSERT_TRUE(f.updates.updateAvailable());
        // later() hides build 14 and stores it in the update_skip_build setting.
        await(f.updates.later());
        EXPECT_FALSE(f.updates.updateAvailable());
        EXPECT_EQ(await(f.store.db().readSetting(QStringLiteral("update_skip_build"))), QStringLiteral("14"));
    }
    // The next starts, over the same store.
    const struct {
        qint64 build;
        bool mandatory;
        bool announced;
    } starts[] = {{14, false, false}, {15, false, true}, {14, true, true}};
    StoreFixture sharedStore;
    await(sharedStore.db().writeSetting(QStringLiteral("update_skip_build"), QStringLiteral("14")));
    for (const auto& start : starts) {
        SCOPED_TRACE(start.build);
        LocalPortal portal;
        UpdateService updates(&sharedStore.db(), PortalEndpoint{QUrl(portal.base())});
        auto platform = std::make_unique<TestUpdatePlatform>();
        updates.setPlatform(std::move(platform));
        portal.setUpdate(
            QJsonObject{{"version", "2"}, {"build", start.build}, {"mandatory", start.mandatory}});
        await(updates.check());
        EXPECT_EQ(updates.updateAvailable(), start.announced);
        // "Later" does not put off a mandatory update.
        await(updates.later());
        // Only the mandatory offer is still available after later().
        EXPECT_EQ(updates.updateAvailable(), start.mandatory);
        // later() may have stored this row's build, so the skip goes back to 14 before the next
        // row.
        await(sharedStore.db().writeSetting(QStringLiteral("update_skip_build"), QStringLiteral("14")));
    }
}

TEST(UpdateService, BrokenOrEmptyAnswersOfferNothing) {
    UpdateFixture f;
    const struct {
        const char* label;
        Misbehaviour how;
        QJsonValue update;
    } cases[] = {{"no offer", Misbehaviour::none, QJsonValue::Null},
                 {"offer not an object", Misbehaviour::none, QJsonValue(QStringLiteral("2.0"))},
                 {"build not a number", Misbehaviour::wrongTypes, QJsonValue::Null},
                 {"slow", Misbehaviour::slow, QJsonObject{{"build", 3}}},
                 {"invalid UTF-8", Misbehaviour::invalidUtf8, QJsonObject{{"build", 3}}},
                 {"invalid JSON", Misbehaviour::invalidJson, QJsonObject{{"build", 3}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The fixture is reused, so each case sets both the offer and the misbehaviour to keep
        // nothing from the case before.
        f.portal.setUpdate(c.update);
        f.portal.misbehave(c.how);
        await(f.updates.check());
        EXPECT_FALSE(f.updates.updateAvailable());
    }
}

TEST(UpdateService, OtherSystemsThanWindowsAreOfferedNothing) {
    StoreFixture store;
    LocalPortal portal;
    portal.setUpdate(QJsonObject{{"build", 99}, {"url", "https://x/Setup.exe"}});
    // No platform is set here; on systems other than Windows, check() sends no request at all, and
    // on Windows nothing is checked.
    UpdateService updates(&store.db(), PortalEndpoint{QUrl(portal.base())}); // the system's own platform
#ifndef _WIN32
    await(updates.check());
    EXPECT_FALSE(updates.updateAvailable());
    EXPECT_TRUE(portal.requests().isEmpty());
#endif
}

TEST(UpdateService, InstallerLinksAreDownloadedVerifiedAndStartedWhateverTheirCase) {
    UpdateFixture f;
    const QByteArray bytes = installerBytes();
    // The file is served under an upper-case name, and the link uses the same case.
    f.portal.setFile(QStringLiteral("/dl/KORU42-SETUP.EXE"), bytes);
    // An older download is replaced.
    QFile old(f.installer());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // 900000 bytes, more than the new 300000, so leftover bytes would show if the old file were
    // only partly overwritten.
    old.write(QByteArray(900000, 'x'));
    old.close();

    EXPECT_EQ(f.installFrom(f.portal.base() + QStringLiteral("dl/KORU42-SETUP.EXE")), std::nullopt);

    QFile file(f.installer());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // One signature check on the saved file, one start with the installer's switches and one quit
    // request, with no browser opened.
    EXPECT_EQ(f.log->verified, QStringList{f.installer()});
    EXPECT_EQ(f.log->started, (QList<QStringList>{{f.installer(), "/SILENT", "/SP-", "/NOCANCEL",
                                                   "/CLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}}));
    EXPECT_EQ(f.log->quits, 1);
    EXPECT_TRUE(f.log->opened.isEmpty());
    // Progress rose from 0 to 1 and ended as "no download".
    ASSERT_GE(f.progress.size(), 3);
    EXPECT_EQ(f.progress.first(), QVariant(0.0));
    EXPECT_EQ(f.progress.at(f.progress.size() - 2), QVariant(1.0));
    EXPECT_FALSE(f.progress.last().isValid());
    // Every value between the first and the last is strictly above the one before.
    for (qsizetype i = 1; i + 1 < f.progress.size(); ++i)
        EXPECT_GT(f.progress[i].toDouble(), f.progress[i - 1].toDouble());
}

TEST(UpdateService, TheWindowKeepsRespondingWhileTheSignatureIsChecked) {
    UpdateFixture f;
    f.portal.setFile(QStringLiteral("/setup.exe"), installerBytes());
    // The check (which may wait for the network) lasts until the UI thread has handled a timer after it
    // began; run on the UI thread, it would wait in vain.
    std::atomic<bool> checking = false;
    QSemaphore answered;
    QTimer ticks;
    // The timer only ticks while this thread handles events, and it releases the semaphore only
    // once the check has begun.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        if (checking)
            answered.release();
    });
    ticks.start(10);
    bool frozen = false;
    f.log->duringCheck = [&] {
        checking = true;
        // Waits up to 5000 ms for a tick; if the check blocked this thread, no tick comes and
        // frozen is set.
        frozen = !answered.tryAcquire(1, 5000);
    };
    EXPECT_EQ(f.installFrom(f.portal.base() + QStringLiteral("setup.exe")), std::nullopt);
    EXPECT_FALSE(frozen);
    EXPECT_EQ(f.log->verified, QStringList{f.installer()});
    EXPECT_EQ(f.log->started.size(), 1);
}

TEST(UpdateService, WithoutAContentLengthTheProgressStaysAtZero) {
    UpdateFixture f;
    // The false makes the portal serve the file without a content length.
    f.portal.setFile(QStringLiteral("/setup.exe"), installerBytes(), false);
    EXPECT_EQ(f.installFrom(f.portal.base() + QStringLiteral("setup.exe")), std::nullopt);
    // Only the starting 0.0 and the closing "no download" are announced.
    EXPECT_EQ(f.progress, (QList<QVariant>{QVariant(0.0), QVariant()}));
    EXPECT_EQ(f.log->started.size(), 1);
}

TEST(UpdateService, FailuresAreReportedAndNothingIsStarted) {
    const struct {
        const char* label;
        const char* path; // nullptr: the offer has no url
        bool signedFile;
        bool browserWorks;
        const char* expected; // the start of the answer
        bool browserOpened;
    } cases[] = {
        {"no address", nullptr, true, true, "Keine Download-Adresse.", false},
        {"404", "missing.exe", true, true, "Download fehlgeschlagen (404).", false},
        {"unsigned", "setup.exe", false, true, "Update fehlgeschlagen: keine gültige Signatur", false},
        {"web page, browser opens", "downloads/windows", true, true, nullptr, true},
        {"web page, no browser", "downloads/windows", true, false,
         "Download-Seite konnte nicht geöffnet werden.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UpdateFixture f(c.signedFile, c.browserWorks);
        f.portal.setFile(QStringLiteral("/setup.exe"), installerBytes());
        // A null url makes offer() leave out the url key.
        const QString url = c.path ? f.portal.base() + QString::fromLatin1(c.path) : QString();
        const std::optional<QString> answer = f.installFrom(url);
        if (c.expected)
            EXPECT_EQ(answer, QString::fromUtf8(c.expected));
        else
            EXPECT_EQ(answer, std::nullopt);
        EXPECT_TRUE(f.log->started.isEmpty());
        EXPECT_EQ(f.log->quits, 0);
        // Only the web page cases open the browser, and they open it with the offered address.
        EXPECT_EQ(f.log->opened, c.browserOpened ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
        // After every outcome, progress has no value again.
        EXPECT_FALSE(f.updates.progress().has_value());
        // A web page is never downloaded.
        if (c.browserOpened) {
            EXPECT_FALSE(QFile::exists(f.installer()));
        }
    }
}
