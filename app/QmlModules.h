#pragma once

namespace koru42 {

// Makes the application's QML modules (Koru42.Shell, Koru42.Controls …) known to every QML engine of
// this process: their static plugins register when this file is linked, and the first call adds the
// enums of the C++ layers to Koru42.Services. Call it before the first engine loads anything.
void useQmlModules();

} // namespace koru42
