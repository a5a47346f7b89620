#pragma once

#include <optional>
#include <string>

namespace koru42::win32 {

// The machine's identifier as the system keeps it (MachineGuid under HKLM\SOFTWARE\Microsoft\Cryptography).
struct MachineGuid {
    // Whether opening the key, reading the value and closing the key all worked. A value that is
    // missing or not text is a read that worked and found nothing.
    bool readWorked = false;
    std::optional<std::string> value; // UTF-8; missing when absent, empty or not text
};
MachineGuid readMachineGuid();

// The user's app mode: AppsUseLightTheme under HKCU\...\Themes\Personalize. Missing when it cannot be
// read (older systems have no such value).
std::optional<bool> appsUseLightTheme();

} // namespace koru42::win32
