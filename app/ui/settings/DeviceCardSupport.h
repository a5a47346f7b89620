#pragma once

#include "DeviceKind.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace koru42 {

// What the device card computes: the portal login link in its QR code and the fixed texts of its last
// line. One instance shared by every card.
class DeviceCardSupport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
public:
    explicit DeviceCardSupport(QObject* parent = nullptr) : QObject(parent) {}

    // The portal's login page for this device: the address (with a "/" appended when missing), then the
    // device address and key as percent-encoded query values.
    Q_INVOKABLE static QString loginLink(const QString& portalUrl, const QString& mac,
                                         const QString& deviceKey);
    // The portal address as shown: without its http:// or https://.
    Q_INVOKABLE static QString portalLabel(const QString& portalUrl);

    QString appVersion() const;
    // The device kind as a German label; the card passes it through qsTr().
    Q_INVOKABLE static QString deviceKindLabel(koru42::DeviceKind kind) {
        return koru42::deviceKindLabel(kind);
    }
};

} // namespace koru42
