#include "PortalHttp.h"

#include "ProviderHttp.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <atomic>

namespace koru42 {

namespace {

std::atomic<int> g_timeoutMs{15000};

QUrl& overriddenBase() {
    static QUrl base;
    return base;
}

} // namespace

bool isAcceptablePortalUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.path().endsWith(QLatin1Char('/')))
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    // Plain http only where nothing leaves the machine.
    if (scheme != u"http")
        return false;
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

QUrl portalBaseUrl() {
    const QUrl& overridden = overriddenBase();
    return overridden.isEmpty() ? QUrl(QStringLiteral(KORU42_PORTAL_URL)) : overridden;
}

bool setPortalBaseUrl(const QUrl& url) {
    if (!isAcceptablePortalUrl(url))
        return false;
    overriddenBase() = url;
    return true;
}

int portalTimeoutMs() {
    return g_timeoutMs.load();
}

void setPortalTimeoutMs(int timeoutMs) {
    g_timeoutMs.store(timeoutMs);
}

namespace {

// One value in JSON text, written by Qt's writer as a one-element array and then unwrapped.
QByteArray jsonText(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

QByteArray jsonObjectText(const JsonFields& fields) {
    QByteArray out = "{";
    for (const auto& [key, value] : fields) {
        if (out.size() > 1)
            out += ',';
        out += jsonText(key) + ':' + jsonText(value);
    }
    out += '}';
    return out;
}

std::optional<QJsonObject> decodeStrictJsonObject(const QByteArray& body) {
    // Qt's JSON reader would let broken UTF-8 through as replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (decoder.hasError())
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

QCoro::Task<std::optional<PortalAnswer>> portalPost(QString action, QByteArray body, QByteArray contentType) {
    const QUrl base = portalBaseUrl();
    if (!isAcceptablePortalUrl(base))
        co_return std::nullopt;
    // The action is appended as it is: portal action names need no encoding.
    const QUrl address = base.resolved(QUrl(QStringLiteral("api.php?action=") + action));
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const int timeoutMs = portalTimeoutMs();
    request.setTransferTimeout(timeoutMs);
    auto waiting = awaitAnswer(sharedNetworkManager()->post(request, body), timeoutMs);
    const ProviderAnswer answer = co_await waiting;
    if (answer.refused || answer.timedOut || !answer.status)
        co_return std::nullopt;
    co_return PortalAnswer{answer.status, answer.body};
}

} // namespace koru42
