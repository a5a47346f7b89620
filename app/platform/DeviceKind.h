#pragma once

#include "core/ViewSettings.h"

#include <QCoroTask>

namespace koru42 {

// What kind of device this is. Desktop builds never ask the system: always `desktop`.
QCoro::Task<DeviceKind> detectDeviceKind();

} // namespace koru42
