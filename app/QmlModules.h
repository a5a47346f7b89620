#pragma once

namespace koru42 {

// Makes the application's QML modules (Koru42.Shell, Koru42.Controls …) known to every QML engine of
// this process. Their static plugins register when this file is linked; calling this is what links it.
void useQmlModules();

} // namespace koru42
