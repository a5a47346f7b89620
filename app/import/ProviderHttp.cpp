#include "ProviderHttp.h"

#include "Localization.h"
#include "LogRedaction.h"
#include "MemoryAdvice.h"
#include "SourceConfig.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <memory>

namespace koru42 {

namespace {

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

bool ProviderAnswer::redirectRefused() const {
    // Qt follows redirects to web addresses only; any other target ends the request with the
    // redirect's status and this error.
    return status && *status >= 300 && *status < 400 && error == QNetworkReply::ProtocolUnknownError;
}

QCoro::Task<ProviderAnswer> providerRequest(QUrl url, int timeoutMs, qint64 maxBytes, BodySink sink,
                                            RequestHeaders headers, QNetworkAccessManager* manager) {
    ProviderAnswer answer;
    // Only web addresses reach the network: anything else (files included) is refused up front.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        answer.refused = true;
        co_return answer;
    }
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kProviderUserAgent);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    request.setTransferTimeout(timeoutMs);
    // Catalog JSON is repetitive enough to trip Qt's ratio guard against decompression bombs, which cuts
    // honest answers short; the absolute limit on decompressed bytes in awaitAnswer bounds bombs instead.
    request.setDecompressedSafetyCheckThreshold(-1);
    QNetworkAccessManager* const via = manager ? manager : sharedNetworkManager();
    auto waiting = awaitAnswer(via->get(request), timeoutMs, maxBytes, std::move(sink));
    co_return co_await waiting;
}

QCoro::Task<ProviderAnswer> awaitAnswer(QNetworkReply* replyToOwn, int timeoutMs, qint64 maxBytes,
                                        BodySink sink) {
    ProviderAnswer answer;
    answer.limit = maxBytes;
    std::unique_ptr<QNetworkReply, LaterDeleter> reply(replyToOwn);
    QNetworkReply* const rawReply = reply.get();
    // Qt stops reading the socket while this much is waiting unread, so a body that arrives faster than
    // it is taken (a decompression bomb inflates a few KB into MBs) cannot pile up inside Qt. A streamed
    // body (a guide) is taken slower than a local server sends it, and Qt's own buffers ahead of this
    // one grow with it: a smaller one keeps a gigabyte guide's download within a few MB.
    rawReply->setReadBufferSize(sink ? 512 * 1024 : 4 * 1024 * 1024);
    // The transfer time-out only watches for silence; this one bounds the whole request.
    bool timedOut = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, rawReply, [&timedOut, rawReply] {
        timedOut = true;
        rawReply->abort();
    });
    deadline.start(timeoutMs);
    // The body is taken as it arrives, into one block sized by the announced length: the reply would
    // otherwise hold a list of chunks to be joined into a second copy at the end (twice the memory of
    // a 100 MB list, and one more pass over it).
    QByteArray& body = answer.body;
    bool stopped = false;
    QFuture<void> populating;
    // Ends the download without keeping anything; the abort is queued because Qt is inside one of the
    // reply's signals here, and finishing the request from there would resume the waiting coroutine
    // under it.
    const auto stop = [&stopped, &body, rawReply](bool& reason) {
        reason = true;
        stopped = true;
        body = QByteArray();
        QTimer::singleShot(0, rawReply, [rawReply] { rawReply->abort(); });
    };
    const auto announcedTooMuch = [rawReply, maxBytes] {
        const QVariant announced = rawReply->header(QNetworkRequest::ContentLengthHeader);
        return announced.isValid() && announced.toLongLong() > maxBytes;
    };
    std::exception_ptr sinkFailure;
    qint64 streamed = 0;
    const auto streamTo = [&, rawReply] {
        QByteArray piece;
        while (!stopped && rawReply->bytesAvailable() > 0) {
            piece = rawReply->read(256 * 1024);
            streamed += piece.size();
            if (streamed > maxBytes)
                return stop(answer.tooLarge);
            try {
                sink(piece);
            } catch (...) {
                sinkFailure = std::current_exception();
                bool failed = false;
                return stop(failed);
            }
        }
    };
    const auto take = [&, rawReply] {
        if (stopped)
            return;
        // Runs inside Qt's signal delivery: nothing may escape from here, an exhausted heap included.
        try {
            if (sink && rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200)
                return streamTo();
            if (body.capacity() == 0) {
                const qint64 announced = rawReply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
                if (announced > maxBytes)
                    return stop(answer.tooLarge);
                if (announced > 1024 * 1024) {
                    // With room after the end, a JSON answer can be parsed where it lies (see JsonDocument).
                    body.reserve(qsizetype(announced) + 64);
                    adviseLargePages(body.constData(), body.capacity());
                    // Faulting in a block of tens of MB costs more than copying into it; a worker pays
                    // for it ahead of the copies here, which run on the UI thread. A block given up
                    // meanwhile (an answer too large) only makes that advice fail.
                    populating = QtConcurrent::run(populateForWriting, body.constData(), body.capacity());
                }
            }
            const qint64 available = rawReply->bytesAvailable();
            if (available <= 0)
                return;
            if (body.size() + available > maxBytes)
                return stop(answer.tooLarge);
            const qsizetype old = body.size();
            body.resize(old + qsizetype(available));
            const qint64 got = rawReply->read(body.data() + old, available);
            body.resize(old + qsizetype(std::max<qint64>(got, 0)));
        } catch (const std::bad_alloc&) {
            stop(answer.outOfMemory);
        }
    };
    QObject::connect(rawReply, &QNetworkReply::metaDataChanged, rawReply, [&] {
        if (!stopped && announcedTooMuch())
            stop(answer.tooLarge);
    });
    QObject::connect(rawReply, &QNetworkReply::readyRead, rawReply, take);
    if (!rawReply->isFinished()) {
        auto coroReply = qCoro(rawReply);
        auto finished = coroReply.waitForFinished();
        co_await finished;
    }
    deadline.stop();
    answer.error = rawReply->error();
    answer.timedOut = !stopped && (timedOut || answer.error == QNetworkReply::OperationCanceledError ||
                                   answer.error == QNetworkReply::TimeoutError);
    answer.errorString = rawReply->errorString();
    const QVariant statusAttribute = rawReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect that could not be followed leaves the redirect's status behind; that is the client's
    // failure, not the server's answer.
    const bool redirectFailed = answer.error == QNetworkReply::TooManyRedirectsError ||
                                answer.error == QNetworkReply::InsecureRedirectError;
    if (statusAttribute.isValid() && !redirectFailed)
        answer.status = statusAttribute.toInt();
    if (const QByteArray etag = rawReply->rawHeader("ETag"); !etag.isEmpty())
        answer.etag = QString::fromLatin1(etag);
    if (const QByteArray modified = rawReply->rawHeader("Last-Modified"); !modified.isEmpty())
        answer.lastModified = QString::fromLatin1(modified);
    // Read for every status: some callers want the body of an error answer too. An aborted reply has
    // none.
    if (rawReply->isOpen() && !stopped)
        take();
    else
        body.clear();
    if (populating.isValid() && !populating.isFinished()) {
        auto populated = qCoro(populating).waitForFinished();
        co_await populated;
    }
    if (sinkFailure)
        std::rethrow_exception(sinkFailure);
    co_return answer;
}

namespace {

// Maps a failed answer to its message; returns for a good one.
void throwUnlessOk(const ProviderAnswer& answer) {
    if (std::optional<ImportException> failure = answerFailure(answer))
        throw *failure;
}

} // namespace

std::optional<ImportException> answerFailure(const ProviderAnswer& answer) {
    if (answer.refused)
        return invalidAddress();
    if (answer.tooLarge)
        return ImportException(
            tr(QStringLiteral("Download abgebrochen – die Antwort des Servers ist größer als {limit} MB."),
               {{QStringLiteral("limit"), answer.limit / (1024 * 1024)}}));
    if (answer.outOfMemory)
        return ImportException(tr(QStringLiteral("Download abgebrochen – nicht genug Arbeitsspeicher.")));
    if (answer.redirectRefused())
        return ImportException(tr(QStringLiteral("Der Server leitet auf eine Adresse um, die nicht geladen "
                                                 "wird – nur http und https sind erlaubt.")));
    if (answer.timedOut)
        return ImportException(tr(QStringLiteral("Server antwortet nicht (Zeitüberschreitung).")));
    if (answer.ok())
        return std::nullopt;
    if (answer.status) {
        const int status = *answer.status;
        if (status == 401 || status == 403)
            return ImportException(
                tr(QStringLiteral("Zugang abgelehnt – Benutzername oder Passwort prüfen.")));
        if (status == 404)
            return ImportException(
                tr(QStringLiteral("Adresse nicht gefunden (404) – Host bzw. Link prüfen.")));
        if (status != 200)
            return ImportException(tr(QStringLiteral("Server meldet Fehler {code}."), {{"code", status}}));
        // A 200 whose body broke off is a transport failure, mapped below.
    }
    const QNetworkReply::NetworkError error = answer.error;
    if (isSocketFailure(error))
        return ImportException(tr(QStringLiteral("Server nicht erreichbar – Internet und Host prüfen.")));
    if (error == QNetworkReply::SslHandshakeFailedError)
        return ImportException(tr(
            QStringLiteral("Sichere Verbindung fehlgeschlagen – evtl. http:// statt https:// versuchen.")));
    if (error == QNetworkReply::ProtocolUnknownError)
        return invalidAddress();
    // Not followed: the account travels in the address, and an https address is the user's word that it
    // must not go out in the clear. The user can still choose http:// knowingly.
    if (error == QNetworkReply::InsecureRedirectError)
        return ImportException(tr(QStringLiteral("Der Server leitet auf eine unverschlüsselte Adresse um – "
                                                 "zum Erlauben die Adresse mit http:// eingeben.")));
    // Anything else, a finished answer without a status included: the client's own words, which may
    // quote an address (the request's or a redirect's), so its account parts are hidden first.
    return ImportException(tr(QStringLiteral("Verbindung fehlgeschlagen")) + QStringLiteral(": ") +
                           redactAddresses(answer.errorString));
}

RequestHeaders conditionalHeaders(const std::optional<QString>& etag,
                                  const std::optional<QString>& lastModified) {
    RequestHeaders headers;
    if (etag)
        headers.append({"If-None-Match", etag->toLatin1()});
    if (lastModified)
        headers.append({"If-Modified-Since", lastModified->toLatin1()});
    return headers;
}

QCoro::Task<QByteArray> providerGet(QUrl url, int timeoutMs, qint64 maxBytes) {
    auto requesting = providerRequest(url, timeoutMs, maxBytes);
    ProviderAnswer answer = co_await requesting;
    throwUnlessOk(answer);
    co_return std::move(answer.body);
}

QCoro::Task<void> providerStream(QUrl url, BodySink sink, int timeoutMs, qint64 maxBytes) {
    auto requesting = providerRequest(url, timeoutMs, maxBytes, std::move(sink));
    const ProviderAnswer answer = co_await requesting;
    throwUnlessOk(answer);
}

} // namespace koru42
