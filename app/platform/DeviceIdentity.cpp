#include "DeviceIdentity.h"

#include <QCryptographicHash>
#include <QSysInfo>

namespace koru42 {

namespace {

QByteArray digest(const char* prefix, const QString& raw) {
    return QCryptographicHash::hash(QByteArray(prefix) + raw.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

MachineIdentifier machineIdentifierFromRegistry(bool readWorked, const std::optional<std::string>& value) {
    if (!readWorked)
        return {std::nullopt, QStringLiteral("fallback")};
    // A value that is missing or not text still counts as a Windows read: the host name stands in.
    if (!value || value->empty())
        return {std::nullopt, QStringLiteral("windows")};
    return {QString::fromStdString(*value), QStringLiteral("windows")};
}

QCoro::Task<DeviceIdentity> DeviceIdentity::load() {
    // Initialised once per process, even if two callers race here. It must stay const: QCoro moves
    // from a non-const lvalue given to co_return, which would empty it for the next caller.
    static const DeviceIdentity identity = derive(readMachineIdentifier());
    co_return identity;
}

DeviceIdentity DeviceIdentity::derive(const MachineIdentifier& machine) {
    const QString raw = machine.raw.value_or(QSysInfo::machineHostName());
    return DeviceIdentity{macFromRaw(raw), secretFromRaw(raw), machine.platform};
}

QString DeviceIdentity::macFromRaw(const QString& raw) {
    QByteArray bytes = digest("koru42-device:", raw).left(6);
    // A locally administered unicast address: multicast bit clear, local bit set.
    bytes[0] = char((quint8(bytes[0]) & 0xFC) | 0x02);
    return QString::fromLatin1(bytes.toHex(':').toUpper());
}

QString DeviceIdentity::secretFromRaw(const QString& raw) {
    return QString::fromLatin1(digest(KORU42_DEVICE_SECRET_PREFIX, raw).toHex());
}

} // namespace koru42
