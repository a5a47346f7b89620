#include "ProviderHttp.h"

#include "SourceConfig.h"
#include "Localization.h"
#include "MemoryAdvice.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <memory>

namespace koru42 {

namespace {

std::atomic<int> g_timeoutMs{120000};

struct LaterDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

bool isSocketFailure(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return true;
    default:
        return false;
    }
}

ImportException invalidAddress() {
    return ImportException(tr(QStringLiteral("Die Adresse ist ungültig.")));
}

} // namespace

QNetworkAccessManager* sharedNetworkManager() {
    // Parented to the application so that it goes with it; one manager keeps connections alive between
    // the several requests of an import.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        manager->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    return manager;
}

int providerTimeoutMs() {
    return g_timeoutMs.load();
}

void setProviderTimeoutMs(int timeoutMs) {
    g_timeoutMs.store(timeoutMs);
}

QCoro::Task<ProviderAnswer> providerRequest(QUrl url, int timeoutMs) {
    ProviderAnswer answer;
    // Only web addresses reach the network: anything else (files included) is refused up front.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        answer.refused = true;
        co_return answer;
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kProviderUserAgent);
    request.setTransferTimeout(timeoutMs);
    // Catalog JSON is repetitive enough to trip Qt's decompression-bomb guard, which cuts the body short.
    request.setDecompressedSafetyCheckThreshold(-1);
    auto waiting = awaitAnswer(sharedNetworkManager()->get(request), timeoutMs);
    co_return co_await waiting;
}

QCoro::Task<ProviderAnswer> awaitAnswer(QNetworkReply* replyToOwn, int timeoutMs) {
    ProviderAnswer answer;
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(replyToOwn);
    // The transfer time-out only watches for silence; this one bounds the whole request.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QNetworkReply* const rawReply = reply.get();
    QObject::connect(&deadline, &QTimer::timeout, rawReply, [&timedOut, rawReply] {
        timedOut = true;
        rawReply->abort();
    });
    deadline.start(timeoutMs);
    // The body is taken as it arrives, into one block sized by the announced length: the reply would
    // otherwise hold a list of chunks to be joined into a second copy at the end (twice the memory of
    // a 100 MB list, and one more pass over it).
    QByteArray& body = answer.body;
    const auto take = [&body, rawReply] {
        if (body.capacity() == 0) {
            const qint64 announced = rawReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (announced > 1024 * 1024 && announced < (qint64(1) << 31)) {
                // With room after the end, a JSON answer can be parsed where it lies (see JsonDocument).
                body.reserve(qsizetype(announced) + 64);
                adviseLargePages(body.constData(), body.capacity());
            }
        }
        const qint64 available = rawReply->bytesAvailable();
        if (available <= 0)
            return;
        const qsizetype old = body.size();
        body.resize(old + qsizetype(available));
        const qint64 got = rawReply->read(body.data() + old, available);
        body.resize(old + qsizetype(std::max<qint64>(got, 0)));
    };
    QObject::connect(rawReply, &QNetworkReply::readyRead, rawReply, take);
    if (!rawReply->isFinished()) {
        auto coroReply = qCoro(rawReply);
        auto finished = coroReply.waitForFinished();
        co_await finished;
    }
    deadline.stop();
    answer.error = rawReply->error();
    answer.timedOut = timedOut || answer.error == QNetworkReply::OperationCanceledError ||
                      answer.error == QNetworkReply::TimeoutError;
    answer.errorString = rawReply->errorString();
    const QVariant statusAttribute = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect that could not be followed leaves the redirect's status behind; that is the client's
    // failure, not the server's answer.
    const bool redirectFailed = answer.error == QNetworkReply::TooManyRedirectsError ||
                                answer.error == QNetworkReply::InsecureRedirectError;
    if (statusAttribute.isValid() && !redirectFailed)
        answer.status = statusAttribute.toInt();
    // Read for every status: some callers want the body of an error answer too. An aborted reply has
    // none.
    if (rawReply->isOpen())
        take();
    else
        body.clear();
    co_return answer;
}

QCoro::Task<QByteArray> providerGet(QUrl url, int timeoutMs) {
    auto requesting = providerRequest(url, timeoutMs);
    ProviderAnswer answer = co_await requesting;
    if (answer.refused)
        throw invalidAddress();
    if (answer.timedOut)
        throw ImportException(tr(QStringLiteral("Server antwortet nicht (Zeitüberschreitung).")));
    if (answer.ok())
        co_return std::move(answer.body);
    if (answer.status) {
        const int status = *answer.status;
        if (status == 401 || status == 403)
            throw ImportException(
                tr(QStringLiteral("Zugang abgelehnt – Benutzername oder Passwort prüfen.")));
        if (status == 404)
            throw ImportException(
                tr(QStringLiteral("Adresse nicht gefunden (404) – Host bzw. Link prüfen.")));
        if (status != 200)
            throw ImportException(tr(QStringLiteral("Server meldet Fehler {code}."), {{"code", status}}));
        // A 200 whose body broke off is a transport failure, mapped below.
    }
    const QNetworkReply::NetworkError error = answer.error;
    if (isSocketFailure(error))
        throw ImportException(tr(QStringLiteral("Server nicht erreichbar – Internet und Host prüfen.")));
    if (error == QNetworkReply::SslHandshakeFailedError)
        throw ImportException(tr(
            QStringLiteral("Sichere Verbindung fehlgeschlagen – evtl. http:// statt https:// versuchen.")));
    if (error == QNetworkReply::ProtocolUnknownError)
        throw invalidAddress();
    // Anything else, a finished answer without a status included: the client's own words, which may
    // quote the address, so the account part of it is cut out first.
    QString detail = answer.errorString;
    const QString site =
        url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
            .toString();
    for (const QString& form : {url.toString(), url.toDisplayString(), QString::fromUtf8(url.toEncoded())})
        detail.replace(form, site);
    throw ImportException(tr(QStringLiteral("Verbindung fehlgeschlagen")) + QStringLiteral(": ") + detail);
}

} // namespace koru42
