#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

namespace koru42 {

namespace device {
Q_NAMESPACE

// What the program runs on; this build always detects `Desktop`. QML: Device.Tv …
enum class DeviceKind { Tv, Touch, Desktop };
Q_ENUM_NS(DeviceKind)

} // namespace device

using device::DeviceKind;

QString deviceKindName(DeviceKind kind);
QString deviceKindLabel(DeviceKind kind); // German; shown through tr()

// What kind of device this is. Desktop builds never ask the system: always `desktop`.
QCoro::Task<DeviceKind> detectDeviceKind();

} // namespace koru42
