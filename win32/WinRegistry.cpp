/*
 * Reads two values through the Win32 registry API: the machine GUID, queried twice (size, then
 * data) and reported as whether the read worked plus the text found, and the app light-theme flag
 * as a DWORD.
 */
#include "WinRegistry.h"

#include "WinText.h"

#include <windows.h>

#include <vector>

namespace koru42::win32 {

MachineGuid readMachineGuid() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, nullptr, &size);
    // One spare element keeps the buffer non-empty and covers an odd byte count; for example 74
    // bytes give 38 characters.
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &size);
    const bool closed = RegCloseKey(key) == ERROR_SUCCESS;
    MachineGuid result;
    // A missing value is a read that worked, found nothing, as long as the key closed.
    if (status == ERROR_FILE_NOT_FOUND) {
        result.readWorked = closed;
        return result;
    }
    if (status != ERROR_SUCCESS || !closed)
        return result;
    result.readWorked = true;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_LINK)
        return result;
    // Stored text need not end in a terminator, and may carry one inside: the text ends at the first.
    buffer.resize(size / sizeof(wchar_t));
    std::wstring text(buffer.begin(), buffer.end());
    text.resize(text.find(L'\0') == std::wstring::npos ? text.size() : text.find(L'\0'));
    // Text that is not valid UTF-16 converts to nothing and counts as missing.
    std::string utf8 = toUtf8(text);
    if (!utf8.empty())
        result.value = std::move(utf8);
    return result;
}

std::optional<bool> appsUseLightTheme() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    // Any non-zero DWORD counts as light.
    return value != 0;
}

} // namespace koru42::win32
