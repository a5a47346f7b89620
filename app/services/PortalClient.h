#pragma once

#include "DeviceIdentity.h"
#include "DeviceKind.h"
#include "PortalHttp.h"
#include "ProviderHttp.h"
#include "Records.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace koru42 {

class Store;
class PlaylistImports;

// What the portal said about this device.
struct PortalDevice {
    Q_GADGET
    QML_VALUE_TYPE(portalDevice)
    Q_PROPERTY(QString deviceKey MEMBER deviceKey CONSTANT)
    // Empty when the portal named no login page.
    Q_PROPERTY(QString portalUrl READ portalUrlText CONSTANT)
public:
    QString deviceKey;
    std::optional<QString> portalUrl;

    QString portalUrlText() const { return portalUrl.value_or(QString()); }
    bool operator==(const PortalDevice&) const = default;
};

// Registers the device with the portal and keeps its playlists in step: playlists entered on the portal
// are imported at start-up, playlists entered here are sent to the portal, and a playlist deleted on the
// portal goes here too. Portal failures are silent; import failures show up only in `message`.
class PortalClient : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    // A portalDevice, or undefined until the portal answered.
    Q_PROPERTY(QVariant device READ deviceValue NOTIFY deviceChanged)
    // A deviceIdentity, or undefined until loadIdentity() finished.
    Q_PROPERTY(QVariant identity READ identityValue NOTIFY identityChanged)
public:
    // The portal's playlists are imported through `imports`; the user's saves come back the other way
    // through the function the container hands to `imports`, so this client is made after it.
    PortalClient(Store* database, PlaylistImports& imports, DeviceKind deviceKind, PortalEndpoint endpoint,
                 QObject* parent = nullptr);

    const PortalEndpoint& endpoint() const { return endpoint_; }
    // Refused (false, nothing changes) unless the base is acceptable (isAcceptablePortalUrl).
    bool setEndpoint(const PortalEndpoint& endpoint);

    QString message() const { return message_; }
    const std::optional<PortalDevice>& device() const { return device_; }

    // Registration and playlist sync; `onCatalogChanged` is called once when playlists changed.
    QCoro::Task<void> start(std::function<void()> onCatalogChanged);
    // The "hello" request; true when the answer carried a device record.
    QCoro::Task<bool> refresh();
    // The two-way playlist sync.
    QCoro::Task<void> syncPlaylists(std::function<void()> onCatalogChanged);
    // Sends one stored playlist to the portal and records the portal's id for it.
    QCoro::Task<void> pushPlaylist(qint64 playlistId);
    // Deletes a stored playlist's portal copy; nothing for one that never reached the portal.
    QCoro::Task<void> deleteRemote(Playlist playlist);

    // Loads the device identity (once per process) for the screens that show it.
    Q_INVOKABLE void loadIdentity();

    // One portal request: the answer when the status is 200 and the body a JSON object, else nothing.
    // Never throws.
    QCoro::Task<std::optional<QJsonObject>> callPortal(QString action, JsonFields fields = {});
    // The request field "device_type".
    QString deviceTypeName() const;

Q_SIGNALS:
    void messageChanged();
    void deviceChanged();
    void identityChanged();

private:
    QCoro::Task<DeviceIdentity> identity();
    void setMessage(const QString& text);
    QVariant deviceValue() const;
    QVariant identityValue() const;

    Store* database_;
    PlaylistImports& imports_;
    DeviceKind deviceKind_;
    PortalEndpoint endpoint_;
    std::optional<DeviceIdentity> identity_;
    std::optional<PortalDevice> device_;
    QString message_;
};

} // namespace koru42
