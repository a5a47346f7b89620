#pragma once

#include "ViewSettings.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace koru42 {

class AppDatabase;

// Registers the device with the portal and keeps its playlists in step. Grows with the portal work.
class PortalClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
public:
    PortalClient(AppDatabase* database, DeviceKind deviceKind, QObject* parent = nullptr);

    QString message() const { return message_; }
    // Registration and playlist sync; `onCatalogChanged` is called once when playlists changed.
    QCoro::Task<void> start(std::function<void()> onCatalogChanged);

Q_SIGNALS:
    void messageChanged();

private:
    AppDatabase* database_;
    DeviceKind deviceKind_;
    QString message_;
};

} // namespace koru42
