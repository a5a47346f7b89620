/*
 * Checks the portal for an update offer, lets the user put off a build, and downloads, verifies
 * and starts the installer. check() posts the system and this build and parses the answer's
 * "update" object. It publishes the offer through setAvailable unless the offer is optional and
 * matches the build stored under kSkipBuildKey. install() opens an address that is not an
 * installer in the browser. Otherwise it streams the file to the temp folder through download(),
 * checks its signature on a worker thread, starts it detached and asks the platform to quit.
 * UpdateContentState runs install() from a panel and keeps its last failure text.
 */
#include "UpdateService.h"

#include "AppVersion.h"
#include "Localization.h"
#include "PortalHttp.h"
#include "ProviderHttp.h"
#include "Store.h"
#include "UpdatePlatform.h"

#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace koru42 {

namespace {

// The build the user put off; check() ignores an optional offer of exactly that build.
const QString kSkipBuildKey = QStringLiteral("update_skip_build");

// Frees the download's reply through deleteLater, so the unique_ptr never deletes it outright
// while Qt may still be delivering its events.
struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

} // namespace

UpdateService::UpdateService(Store* database, PortalEndpoint endpoint, QObject* parent)
    : QObject(parent), database_(database), endpoint_(std::move(endpoint)),
      platform_(createSystemUpdatePlatform()) {}

bool UpdateService::setEndpoint(const PortalEndpoint& endpoint) {
    // A refused base keeps the old endpoint, and false tells the caller.
    if (!isAcceptablePortalUrl(endpoint.base))
        return false;
    endpoint_ = endpoint;
    return true;
}

UpdateService::~UpdateService() = default;

QStringList UpdateService::installerArguments() {
    return {QStringLiteral("/SILENT"), QStringLiteral("/SP-"), QStringLiteral("/NOCANCEL"),
            QStringLiteral("/CLOSEAPPLICATIONS"), QStringLiteral("/RESTARTAPPLICATIONS")};
}

void UpdateService::setPlatform(std::unique_ptr<UpdatePlatform> platform) {
    platform_ = std::move(platform);
}

QVariant UpdateService::availableValue() const {
    // An invalid QVariant stands for no offer, as in progressValue for no download.
    return available_ ? QVariant::fromValue(*available_) : QVariant();
}

QVariant UpdateService::progressValue() const {
    return progress_ ? QVariant(*progress_) : QVariant();
}

void UpdateService::setAvailable(std::optional<UpdateInfo> offer) {
    // Equal offers emit nothing; the comparison uses UpdateInfo's defaulted ==.
    if (offer == available_)
        return;
    available_ = std::move(offer);
    Q_EMIT availableChanged();
}

void UpdateService::setProgress(std::optional<double> progress) {
    if (progress == progress_)
        return;
    progress_ = progress;
    Q_EMIT progressChanged();
}

QCoro::Task<void> UpdateService::check() {
    // The portal's installers are Windows programs; other systems update through their own channels.
    if (!platform_->installsUpdates())
        co_return;
    // jsonObjectText keeps the fields in this order: os first, then build.
    const QByteArray body = jsonObjectText(
        {{QStringLiteral("os"), QStringLiteral("windows")}, {QStringLiteral("build"), appBuildNumber()}});
    auto posting =
        portalPost(endpoint_, QStringLiteral("update"), body, QByteArrayLiteral("text/plain; charset=utf-8"));
    // The status is not looked at: the body alone says whether there is an offer.
    const std::optional<PortalAnswer> answer = co_await posting;
    // No answer (no portal, network failure, time-out) ends the check quietly and leaves any
    // earlier offer shown.
    if (!answer)
        co_return;
    const std::optional<QJsonObject> object = decodeStrictJsonObject(answer->body);
    // A body without an "update" object means no offer; a malformed build makes fromJson refuse
    // it.
    if (!object || !object->value(QLatin1String("update")).isObject())
        co_return;
    std::optional<UpdateInfo> offer = UpdateInfo::fromJson(object->value(QLatin1String("update")).toObject());
    if (!offer)
        co_return;
    // Mandatory offers ignore the put-off build, so they show even after later().
    if (!offer->mandatory) {
        std::optional<QString> skipped;
        try {
            auto reading = database_->readSetting(kSkipBuildKey);
            skipped = co_await reading;
        } catch (...) {
            // A store that cannot be read postpones nothing.
        }
        bool ok = false;
        // The stored text is trimmed first, so " 412\n" matches build 412; a missing or
        // non-numeric setting leaves ok false and skips nothing.
        const qint64 skippedBuild = skipped ? skipped->trimmed().toLongLong(&ok) : 0;
        if (ok && skippedBuild == offer->build)
            co_return;
    }
    setAvailable(std::move(offer));
}

QCoro::Task<void> UpdateService::later() {
    if (!available_ || available_->mandatory)
        co_return;
    // Only an optional offer can be put off. The build is written first and the offer withdrawn
    // afterwards, so a write that throws leaves it shown.
    const qint64 build = available_->build;
    auto writing = database_->writeSetting(kSkipBuildKey, QString::number(build));
    co_await writing;
    setAvailable(std::nullopt);
}

QCoro::Task<std::optional<QString>> UpdateService::install() {
    if (!available_ || available_->url.isEmpty())
        co_return koru42::tr(QStringLiteral("Keine Download-Adresse."));
    const QString url = available_->url;
    // An address containing ".exe" in any case counts as the installer; any other, such as a
    // download page, goes to the browser.
    if (!url.toLower().contains(QLatin1String(".exe"))) {
        if (platform_->openInBrowser(QUrl(url)))
            co_return std::nullopt;
        co_return koru42::tr(QStringLiteral("Download-Seite konnte nicht geöffnet werden."));
    }
    // The file name is fixed, so each download replaces the previous one.
    const QString path = platform_->tempFolder() + QLatin1Char('/') + QLatin1String(kInstallerFileName);
    auto downloading = download(url, path);
    const std::optional<QString> failure = co_await downloading;
    // Progress is cleared whatever the outcome, before the signature check starts.
    setProgress(std::nullopt);
    if (failure)
        co_return failure;
    // Only a file signed by a trusted publisher is ever run. The check may ask the network whether a
    // certificate was revoked, for many seconds: it runs on a worker, which keeps the platform alive.
    auto verifying =
        QtConcurrent::run([platform = platform_, path] { return platform->signatureProblem(path); });
    std::optional<PlatformProblem> problem = co_await verifying;
    // The installer starts only when the signature shows no problem; a failed start is reported
    // the same way.
    if (!problem)
        problem = platform_->startDetached(path, installerArguments());
    if (problem) {
        // A sentence is translated and the detail added in brackets, so sentence S with detail D
        // gives tr(S) + " (D)"; without a sentence the detail stands alone.
        QString reason = problem->sentence.isEmpty() ? problem->detail : koru42::tr(problem->sentence);
        if (!problem->sentence.isEmpty() && !problem->detail.isEmpty())
            reason += QStringLiteral(" (") + problem->detail + QLatin1Char(')');
        co_return updateFailed(reason);
    }
    // On success the program ends, and the detached installer runs on without it.
    platform_->quitApplication();
    co_return std::nullopt;
}

QString UpdateService::updateFailed(const QString& reason) {
    return koru42::tr(QStringLiteral("Update fehlgeschlagen")) + QStringLiteral(": ") + reason;
}

QCoro::Task<std::optional<QString>> UpdateService::download(QString url, QString path) {
    // Progress 0 shows the bar at once, before the server answers.
    setProgress(0.0);
    QNetworkRequest request{QUrl(url)};
    // Qt's transfer time-out fires only when no data moves for that long, so a long download
    // continues while bytes keep coming.
    request.setTransferTimeout(stallTimeoutMs_);
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(sharedNetworkManager()->get(request));
    QNetworkReply* const rawReply = reply.get();
    QFile file(path);
    std::optional<int> refusedStatus;
    std::optional<QString> fileFailure;
    qint64 received = 0;
    // Chunks are written as they arrive, so an installer of any size never sits in memory whole. The
    // file is opened (replacing an older one) only once the server said yes.
    const auto takeChunk = [&] {
        if (fileFailure)
            return;
        const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Once refused, every later chunk is drained as well, whatever the status attribute says
        // then.
        if (refusedStatus || (status.isValid() && status.toInt() != 200)) {
            // An error page is read to its end and dropped: Qt fails such a reply itself once it is
            // complete, and aborting it first makes it report two failures.
            refusedStatus = status.toInt();
            rawReply->readAll();
            return;
        }
        // Truncate replaces an earlier file; a file that cannot be opened aborts the reply, and
        // its error is reported instead of the network's.
        if (!file.isOpen() && !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fileFailure = file.errorString();
            rawReply->abort();
            return;
        }
        const QByteArray chunk = rawReply->readAll();
        if (file.write(chunk) != chunk.size()) {
            fileFailure = file.errorString();
            rawReply->abort();
            return;
        }
        received += chunk.size();
        // Without a Content-Length the bar stays where it is; 3 MB of 12 MB gives 0.25, capped at
        // 1.
        const qint64 length = rawReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (length >= 1)
            setProgress(std::min(1.0, double(received) / double(length)));
    };
    const QMetaObject::Connection chunks = connect(rawReply, &QNetworkReply::readyRead, this, takeChunk);
    // A reply that is already finished skips the wait; the takeChunk call below takes its data.
    if (!rawReply->isFinished()) {
        auto coroReply = qCoro(rawReply);
        auto finished = coroReply.waitForFinished();
        co_await finished;
    }
    // takeChunk refers to this coroutine's locals, so it is disconnected before anything can
    // return.
    disconnect(chunks);
    const QVariant status = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status other than 200 that came without any readyRead is caught here.
    if (!refusedStatus && status.isValid() && status.toInt() != 200)
        refusedStatus = status.toInt();
    if (refusedStatus)
        co_return koru42::tr(QStringLiteral("Download fehlgeschlagen ({code})."),
                             {{QStringLiteral("code"), *refusedStatus}});
    if (!fileFailure && rawReply->error() == QNetworkReply::NoError)
        takeChunk(); // the rest that arrived with the end, and the file of an empty answer
    file.close();
    if (fileFailure)
        co_return updateFailed(*fileFailure);
    if (rawReply->error() != QNetworkReply::NoError)
        co_return updateFailed(rawReply->errorString());
    // A write error left on the file still fails the update, even when every chunk seemed written.
    if (file.error() != QFile::NoError)
        co_return updateFailed(file.errorString());
    co_return std::nullopt;
}

// ---- UpdateContentState ----

namespace {

// Both objects are held by QPointer because install() may run long; a service gone before the
// start does nothing.
QCoro::Task<void> installFromPanel(QPointer<UpdateContentState> panel, QPointer<UpdateService> updates) {
    if (!updates)
        co_return;
    auto installing = updates->install();
    const std::optional<QString> failure = co_await installing;
    // A panel closed meanwhile keeps nothing; success leaves an earlier failure standing.
    if (panel && failure)
        panel->setFailure(*failure);
}

} // namespace

void UpdateContentState::setUpdates(UpdateService* updates) {
    if (updates == updates_)
        return;
    updates_ = updates;
    Q_EMIT updatesChanged();
}

void UpdateContentState::install() {
    // The task runs detached; the panel hears of a failure only through setFailure.
    installFromPanel(this, updates_);
}

void UpdateContentState::setFailure(const QString& failure) {
    // The same text again emits nothing.
    if (failure == failure_)
        return;
    failure_ = failure;
    Q_EMIT failureChanged();
}

} // namespace koru42
