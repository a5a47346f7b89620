#pragma once

namespace koru42::win32 {

// Keeps the display and the system awake (true) or lets them sleep again (false). The request belongs
// to the calling thread: make both calls on the same one. Returns whether the system took it.
bool keepDisplayAwake(bool awake);

} // namespace koru42::win32
