#include "PortalHttp.h"

#include "ProviderHttp.h"

#include <QHostAddress>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace koru42 {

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

namespace {

// A request body that Qt can read through once. Qt resends a request by rewinding its body with reset();
// this refuses once any byte was read, which turns the repeat into ContentReSendError. (A QBuffer would
// not do: Qt reads buffers directly and rewinds them itself.)
class OneShotBody final : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), data_(std::move(data)) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return data_.size(); }
    bool reset() override { return !started_ && QIODevice::reset(); }

protected:
    qint64 readData(char* out, qint64 maxSize) override {
        const qint64 n = std::min(maxSize, qint64(data_.size()) - pos());
        if (n <= 0)
            return 0;
        std::memcpy(out, data_.constData() + pos(), size_t(n));
        started_ = true;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data_;
    bool started_ = false;
};

} // namespace

QCoro::Task<std::optional<PortalAnswer>> portalPost(PortalEndpoint endpoint, QString action, QByteArray body,
                                                    QByteArray contentType, PortalSend send) {
    const QUrl base = endpoint.base;
    if (!isAcceptablePortalUrl(base))
        co_return std::nullopt;
    // The action is appended as it is: portal action names need no encoding.
    const QUrl address = base.resolved(QUrl(QStringLiteral("api.php?action=") + action));
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    const int timeoutMs = endpoint.timeoutMs;
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = nullptr;
    if (send == PortalSend::once) {
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        auto* device = new OneShotBody(body, nullptr);
        reply = sharedNetworkManager()->post(request, device);
        device->setParent(reply); // read until the reply is done
    } else {
        reply = sharedNetworkManager()->post(request, body);
    }
    auto waiting = awaitAnswer(reply, timeoutMs);
    const ProviderAnswer answer = co_await waiting;
    if (answer.refused || answer.timedOut || !answer.status)
        co_return std::nullopt;
    co_return PortalAnswer{answer.status, answer.body};
}

} // namespace koru42
