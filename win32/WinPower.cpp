/*
 * Maps the flag to a thread execution state and reports whether the system accepted it.
 */
#include "WinPower.h"

#include <windows.h>

namespace koru42::win32 {

bool keepDisplayAwake(bool awake) {
    const EXECUTION_STATE state =
        awake ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS;
    return SetThreadExecutionState(state) != 0;
}

} // namespace koru42::win32
