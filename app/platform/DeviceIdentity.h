#pragma once

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

namespace koru42 {

// The stable machine identifier as the operating system keeps it, and where it came from.
struct MachineIdentifier {
    std::optional<QString> raw; // missing when unreadable or empty
    QString platform;           // "windows" or "linux" when the read itself worked, else "fallback"
};

// Windows: the registry's MachineGuid; Linux: /etc/machine-id. Never fails.
MachineIdentifier readMachineIdentifier();

// What the registry read gave on Windows: whether the read worked, and the value in UTF-8 if there was
// one. Separate from the read so that the same conversion can be checked on every platform.
MachineIdentifier machineIdentifierFromRegistry(bool readWorked, const std::optional<std::string>& value);

// How the portal knows this device: an address shaped like a MAC address and a secret, both derived
// from the machine identifier so that the same computer always presents the same identity without
// anything being stored. QML sees the address and the platform; the secret stays in C++.
struct DeviceIdentity {
    Q_GADGET
    QML_VALUE_TYPE(deviceIdentity)
    Q_PROPERTY(QString mac MEMBER mac CONSTANT)
    Q_PROPERTY(QString platform MEMBER platform CONSTANT)
public:
    QString mac;      // 3A:1F:08:C2:9E:44
    QString secret;   // 64 lower-case hexadecimal digits
    QString platform; // "windows", "linux" or "fallback"

    // The identity of this process: computed on the first call, then kept. Never fails.
    static QCoro::Task<DeviceIdentity> load();

    // Derives the identity from a machine identifier; without one, from the host name.
    static DeviceIdentity derive(const MachineIdentifier& machine);

    static QString macFromRaw(const QString& raw);
    static QString secretFromRaw(const QString& raw);

    bool operator==(const DeviceIdentity&) const = default;
};

} // namespace koru42
