#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <optional>

#include <QCoroTask>

namespace koru42 {

// The one User-Agent of every provider request and every stream.
inline constexpr char kProviderUserAgent[] = "Mozilla/5.0 (Linux; Android 12) KoruApp/1.0";

// Whole-request time-out of catalog downloads and the account check, in milliseconds (120 s unless a
// test shortened it).
int providerTimeoutMs();
void setProviderTimeoutMs(int timeoutMs);

// What one request to a provider brought back, failures included.
struct ProviderAnswer {
    bool refused = false;  // the address was rejected before any connection
    bool timedOut = false; // no complete answer within the time-out
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString; // the client's own words; may quote the address
    std::optional<int> status;
    QByteArray body;

    bool ok() const { return !refused && !timedOut && error == QNetworkReply::NoError && status == 200; }
};

// The network access manager that every request of the UI thread shares. UI thread only.
QNetworkAccessManager* sharedNetworkManager();

// Waits until `reply` (which this takes over and deletes later) has finished, at most `timeoutMs` for the
// whole exchange, and describes the outcome; the body is read whatever the status. Never throws.
QCoro::Task<ProviderAnswer> awaitAnswer(QNetworkReply* reply, int timeoutMs);

// One GET with the provider User-Agent; never throws. Calls that map failures their own way (guide,
// movie details, episodes) use this; catalog downloads use providerGet.
QCoro::Task<ProviderAnswer> providerRequest(QUrl url, int timeoutMs);

// Downloads one provider address with the provider User-Agent and returns the body bytes of a 200
// answer; the caller decodes them. Every failure arrives as an ImportException with a finished message.
// UI thread only: all calls share one network access manager.
QCoro::Task<QByteArray> providerGet(QUrl url, int timeoutMs = providerTimeoutMs());

} // namespace koru42
