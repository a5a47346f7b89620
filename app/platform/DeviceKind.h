#pragma once

#include <QCoroTask>
#include <QString>

namespace koru42 {

// What the program runs on; this build always detects `desktop`.
enum class DeviceKind { tv, touch, desktop };

QString deviceKindName(DeviceKind kind);
QString deviceKindLabel(DeviceKind kind); // German; shown through tr()

// What kind of device this is. Desktop builds never ask the system: always `desktop`.
QCoro::Task<DeviceKind> detectDeviceKind();

} // namespace koru42
