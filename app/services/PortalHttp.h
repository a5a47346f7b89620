#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>
#include <utility>

namespace koru42 {

// The portal's base address (https, ending in "/"): the build setting, unless a test pointed it elsewhere.
QUrl portalBaseUrl();
// Points the portal at another address; refused (false, nothing changes) unless it is https or plain
// http to a loopback address. Meant for tests that run a portal on 127.0.0.1.
bool setPortalBaseUrl(const QUrl& url);
// Whether the client may send a device secret to this address.
bool isAcceptablePortalUrl(const QUrl& url);

// Whole-exchange time-out of every portal request, in milliseconds (15 s unless a test shortened it).
int portalTimeoutMs();
void setPortalTimeoutMs(int timeoutMs);

// A JSON object as fields in a fixed order. QJsonObject sorts its keys; the portal's requests list
// their fields in a documented order, so they are written from this instead.
using JsonFields = QList<std::pair<QString, QJsonValue>>;
QByteArray jsonObjectText(const JsonFields& fields);

// The answer body decoded as strict UTF-8 and then as JSON; nothing when either step fails or the value
// is not an object.
std::optional<QJsonObject> decodeStrictJsonObject(const QByteArray& body);

// What a portal request brought back: the status (when an answer arrived) and the body.
struct PortalAnswer {
    std::optional<int> status;
    QByteArray body;
};

// Whether Qt may send a request a second time. Qt's HTTP/1 client resends a request, POST included, when
// the connection closes after it was sent and before an answer came (up to three times). Harmless for
// questions; a call that changes the portal's state must go `once`, and such a repeat then fails the
// call (QNetworkReply::ContentReSendError) instead of applying the change again.
enum class PortalSend { resendable, once };

// POSTs `body` to the base address + "api.php?action=" + `action` with the given content type, within
// portalTimeoutMs(). Nothing when no answer arrived (refused address, network failure, time-out, a
// repeat refused by `once`).
QCoro::Task<std::optional<PortalAnswer>> portalPost(QString action, QByteArray body, QByteArray contentType,
                                                    PortalSend send = PortalSend::resendable);

} // namespace koru42
