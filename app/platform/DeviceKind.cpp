/*
 * Reports the device kind and turns each kind into its stored name and its German label; detection
 * always answers desktop here.
 */
#include "DeviceKind.h"

namespace koru42 {

QCoro::Task<DeviceKind> detectDeviceKind() {
    co_return DeviceKind::Desktop;
}

QString deviceKindName(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Tv:
        return QStringLiteral("tv");
    case DeviceKind::Touch:
        return QStringLiteral("touch");
    case DeviceKind::Desktop:
        return QStringLiteral("desktop");
    }
    // Reached only for a value outside the enumeration; the result is then an empty string.
    return {};
}

QString deviceKindLabel(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::Tv:
        return QStringLiteral("Fernseher");
    case DeviceKind::Touch:
        return QStringLiteral("Handy / Tablet");
    case DeviceKind::Desktop:
        return QStringLiteral("Computer");
    }
    return {};
}

} // namespace koru42
