#include "DeviceKind.h"

namespace koru42 {

QCoro::Task<DeviceKind> detectDeviceKind() {
    co_return DeviceKind::desktop;
}

QString deviceKindName(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::tv:
        return QStringLiteral("tv");
    case DeviceKind::touch:
        return QStringLiteral("touch");
    case DeviceKind::desktop:
        return QStringLiteral("desktop");
    }
    return {};
}

QString deviceKindLabel(DeviceKind kind) {
    switch (kind) {
    case DeviceKind::tv:
        return QStringLiteral("Fernseher");
    case DeviceKind::touch:
        return QStringLiteral("Handy / Tablet");
    case DeviceKind::desktop:
        return QStringLiteral("Computer");
    }
    return {};
}

} // namespace koru42
