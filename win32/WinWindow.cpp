#include "WinWindow.h"

#include "WinRegistry.h"

#include <windows.h>

#include <dwmapi.h>

namespace koru42::win32 {

namespace {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers lack the name.
constexpr DWORD immersiveDarkMode = 20;

} // namespace

bool applyTitleBarTheme(void* window) {
    const std::optional<bool> light = appsUseLightTheme();
    if (!light || !window)
        return false;
    const BOOL dark = *light ? FALSE : TRUE;
    return SUCCEEDED(
        DwmSetWindowAttribute(static_cast<HWND>(window), immersiveDarkMode, &dark, sizeof(dark)));
}

bool isThemeChange(unsigned message, std::uintptr_t, std::intptr_t lParam) {
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    // Switching the app mode broadcasts this setting change.
    if (message == WM_SETTINGCHANGE && lParam)
        return lstrcmpiW(reinterpret_cast<const wchar_t*>(lParam), L"ImmersiveColorSet") == 0;
    return false;
}

bool isSessionEnd(unsigned message, std::uintptr_t wParam) {
    // wParam FALSE: another program refused and the session goes on.
    return message == WM_ENDSESSION && wParam != FALSE;
}

} // namespace koru42::win32
