#pragma once

#include <cstdint>

namespace koru42::win32 {

// Gives a top-level window (an HWND) the dark title bar exactly when the user's app mode is dark; leaves
// it alone when the mode cannot be read. Returns whether the title bar was set.
bool applyTitleBarTheme(void* window);

// Whether a window message says that the app mode may have changed, so the title bar should follow.
bool isThemeChange(unsigned message, std::uintptr_t wParam, std::intptr_t lParam);

// Whether a window message says that the session ends for good (the user logs off or the system shuts
// down), after which the system may end the program as soon as the message has been answered.
bool isSessionEnd(unsigned message, std::uintptr_t wParam);

} // namespace koru42::win32
