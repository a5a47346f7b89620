#pragma once

#include "SourceConfig.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <functional>
#include <optional>

#include <QCoroTask>

namespace koru42 {

// The one User-Agent of every provider request and every stream.
inline constexpr char kProviderUserAgent[] = "Mozilla/5.0 (Linux; Android 12) KoruApp/1.0";

// Whole-request time-out of catalog downloads and the account check, in milliseconds, unless the
// caller gives another (ImportOptions).
inline constexpr int kProviderTimeoutMs = 120000;

// The most bytes (after decompression) one answer may bring. The largest real M3U lists are a few
// hundred MB and the largest player-API answers around a hundred, so an answer beyond these is an
// endless body or a decompression bomb; the download stops there. An import may hold a list to less
// (ImportOptions).
inline constexpr qint64 kMaxListBytes = qint64(512) << 20;
inline constexpr qint64 kMaxApiAnswerBytes = qint64(256) << 20;

// What one request to a provider brought back, failures included.
struct ProviderAnswer {
    bool refused = false;     // the address was rejected before any connection
    bool timedOut = false;    // no complete answer within the time-out
    bool tooLarge = false;    // announced or delivered more than the limit; stopped there
    bool outOfMemory = false; // the body did not fit into memory; stopped there
    qint64 limit = 0;         // the limit it was held to
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString; // the client's own words; may quote the address
    std::optional<int> status;
    QByteArray body;
    // The answer's validators, to ask next time whether it changed (If-None-Match, If-Modified-Since).
    std::optional<QString> etag;
    std::optional<QString> lastModified;

    bool ok() const {
        return !refused && !timedOut && !tooLarge && !outOfMemory && error == QNetworkReply::NoError &&
               status == 200;
    }
    // The server redirected to something that is not a web address (a file, for example).
    bool redirectRefused() const;
};

// The network access manager that every request of the UI thread shares. UI thread only.
QNetworkAccessManager* sharedNetworkManager();

// Takes the body of a 200 answer piece by piece as it arrives.
using BodySink = std::function<void(QByteArrayView piece)>;

// Waits until `reply` (which this takes over and deletes later) has finished, at most `timeoutMs` for the
// whole exchange, and describes the outcome; the body is read whatever the status, up to `maxBytes`.
// With a sink, the body of a 200 answer goes to it as it arrives instead of into `body`; an exception
// from the sink stops the download and is rethrown here. Never throws otherwise.
QCoro::Task<ProviderAnswer> awaitAnswer(QNetworkReply* reply, int timeoutMs,
                                        qint64 maxBytes = kMaxApiAnswerBytes, BodySink sink = {});

// Header lines a request adds to the User-Agent (conditional requests: If-None-Match, …).
using RequestHeaders = QList<std::pair<QByteArray, QByteArray>>;

// Asks a server to answer 304 when what it holds is still what these validators describe.
RequestHeaders conditionalHeaders(const std::optional<QString>& etag,
                                  const std::optional<QString>& lastModified);

// One GET with the provider User-Agent; never throws. Calls that map failures their own way (guide,
// movie details, episodes) use this; catalog downloads use providerGet. Without a manager the
// UI thread's shared one is used; a request from another thread brings a manager living there.
QCoro::Task<ProviderAnswer> providerRequest(QUrl url, int timeoutMs, qint64 maxBytes = kMaxApiAnswerBytes,
                                            BodySink sink = {}, RequestHeaders headers = {},
                                            QNetworkAccessManager* manager = nullptr);

// The failure of an answer that is not a complete 200, as the sentence for the user; nothing for a
// good one.
std::optional<ImportException> answerFailure(const ProviderAnswer& answer);

// Downloads one provider address with the provider User-Agent and returns the body bytes of a 200
// answer; the caller decodes them. Every failure arrives as an ImportException with a finished message.
// UI thread only: all calls share one network access manager.
QCoro::Task<QByteArray> providerGet(QUrl url, int timeoutMs = kProviderTimeoutMs,
                                    qint64 maxBytes = kMaxApiAnswerBytes);

// Like providerGet, but hands the body to `sink` piece by piece while it downloads (a programme guide
// is read as it arrives and never held whole). An exception from the sink ends the download and is
// rethrown. UI thread only.
QCoro::Task<void> providerStream(QUrl url, BodySink sink, int timeoutMs = kProviderTimeoutMs,
                                 qint64 maxBytes = kMaxApiAnswerBytes);

} // namespace koru42
