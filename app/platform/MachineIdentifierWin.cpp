#ifdef _WIN32

#include "DeviceIdentity.h"

#include <windows.h>

#include <vector>

namespace koru42 {

MachineIdentifier readMachineIdentifier() {
    const MachineIdentifier failed{std::nullopt, QStringLiteral("fallback")};
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return failed;
    DWORD type = 0;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, nullptr, &size);
    // A key without the value is a successful read that found nothing: the host name stands in, but the
    // platform stays "windows".
    if (status == ERROR_FILE_NOT_FOUND) {
        RegCloseKey(key);
        return {std::nullopt, QStringLiteral("windows")};
    }
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()),
                                  &size);
    const bool closed = RegCloseKey(key) == ERROR_SUCCESS;
    if (status != ERROR_SUCCESS || !closed)
        return failed;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_LINK)
        return {std::nullopt, QStringLiteral("windows")};
    const QString value = QString::fromWCharArray(buffer.data());
    return {value.isEmpty() ? std::nullopt : std::optional(value), QStringLiteral("windows")};
}

} // namespace koru42

#endif
