#include "DeviceKind.h"

namespace koru42 {

QCoro::Task<DeviceKind> detectDeviceKind() {
    co_return DeviceKind::desktop;
}

} // namespace koru42
