#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUrl>

#include "PortalEndpoint.h"

#include <QCoroTask>

#include <optional>
#include <utility>

namespace koru42 {

// Whether the client may send a device secret to this address: https, or plain http to this machine,
// ending in "/". Whatever sets a portal endpoint checks its base with this.
bool isAcceptablePortalUrl(const QUrl& url);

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

// POSTs `body` to the endpoint's base address + "api.php?action=" + `action` with the given content
// type, within the endpoint's time-out. Nothing when no answer arrived (no portal, refused address,
// network failure, time-out, a repeat refused by `once`).
QCoro::Task<std::optional<PortalAnswer>> portalPost(PortalEndpoint endpoint, QString action, QByteArray body,
                                                    QByteArray contentType,
                                                    PortalSend send = PortalSend::resendable);

} // namespace koru42
