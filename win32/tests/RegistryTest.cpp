#include "TestFiles.h"
#include "WinRegistry.h"
#include "WinText.h"
#include "WinWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace koru42::win32;

namespace {

constexpr const wchar_t* cryptographyKey = L"SOFTWARE\\Microsoft\\Cryptography";
constexpr const wchar_t* personalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void setText(HKEY root, const wchar_t* key, const wchar_t* name, DWORD type, const std::wstring& text) {
    const DWORD bytes = DWORD((text.size() + 1) * sizeof(wchar_t));
    ASSERT_EQ(RegSetKeyValueW(root, key, name, type, text.c_str(), bytes), ERROR_SUCCESS);
}

void setNumber(HKEY root, const wchar_t* key, const wchar_t* name, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(root, key, name, REG_DWORD, &value, sizeof(value)), ERROR_SUCCESS);
}

void removeValue(HKEY root, const wchar_t* key, const wchar_t* name) {
    const LSTATUS status = RegDeleteKeyValueW(root, key, name);
    ASSERT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND);
}

struct MachineGuidCase {
    const char* name;
    DWORD type; // 0: the value is removed
    std::wstring stored;
    std::optional<std::string> expected;
};

} // namespace

// The values are written into the test prefix's registry; what was read is also written to
// machine-guid-read.txt beside the test program, where a test of the Qt side derives the identity from
// it the way the Windows program does and compares it with the derivation of the stored value.
TEST(Registry, MachineGuidIsReadAsUtf8Text) {
    const std::vector<MachineGuidCase> cases = {
        {"guid", REG_SZ, L"4c4c4544-0037-3010-8052-b4c04f4e3732",
         std::string("4c4c4544-0037-3010-8052-b4c04f4e3732")},
        {"expandable text", REG_EXPAND_SZ, L"abc-123", std::string("abc-123")},
        {"beyond ASCII", REG_SZ, L"Ger\u00E4t-\U0001F600", std::string("Ger\xC3\xA4t-\xF0\x9F\x98\x80")},
        {"empty", REG_SZ, L"", std::nullopt},
        {"not text", REG_DWORD, L"", std::nullopt},
        {"missing", 0, L"", std::nullopt},
    };
    std::ofstream dump((test::programFolder() + L"machine-guid-read.txt").c_str(),
                       std::ios::binary | std::ios::trunc);
    for (const MachineGuidCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.type == REG_DWORD)
            setNumber(HKEY_LOCAL_MACHINE, cryptographyKey, L"MachineGuid", 7);
        else if (c.type == 0)
            removeValue(HKEY_LOCAL_MACHINE, cryptographyKey, L"MachineGuid");
        else
            setText(HKEY_LOCAL_MACHINE, cryptographyKey, L"MachineGuid", c.type, c.stored);
        const MachineGuid read = readMachineGuid();
        // A missing or unusable value is a read that worked: the host name stands in, the platform stays.
        EXPECT_TRUE(read.readWorked);
        EXPECT_EQ(read.value, c.expected);
        if (c.expected)
            dump << toUtf8(c.stored) << '\t' << (read.readWorked ? 1 : 0) << '\t' << read.value.value_or("")
                 << '\n';
    }
}

TEST(Registry, AppModeIsReadFromThePersonalizeKey) {
    setNumber(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", 0);
    EXPECT_EQ(appsUseLightTheme(), std::optional(false));
    setNumber(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", 1);
    EXPECT_EQ(appsUseLightTheme(), std::optional(true));
    // Text is not the number the system writes: treated as unreadable.
    setText(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme", REG_SZ, L"0");
    EXPECT_EQ(appsUseLightTheme(), std::nullopt);
    removeValue(HKEY_CURRENT_USER, personalizeKey, L"AppsUseLightTheme");
    EXPECT_EQ(appsUseLightTheme(), std::nullopt);
    // Without a readable mode the title bar is left as it is.
    EXPECT_FALSE(applyTitleBarTheme(reinterpret_cast<void*>(1)));
}

TEST(Registry, ThemeAndSessionMessagesAreRecognised) {
    const std::wstring immersive = L"ImmersiveColorSet";
    const std::wstring other = L"intl";
    EXPECT_TRUE(isThemeChange(WM_SETTINGCHANGE, 0, reinterpret_cast<std::intptr_t>(immersive.c_str())));
    EXPECT_FALSE(isThemeChange(WM_SETTINGCHANGE, 0, reinterpret_cast<std::intptr_t>(other.c_str())));
    EXPECT_FALSE(isThemeChange(WM_SETTINGCHANGE, 0, 0));
    EXPECT_TRUE(isThemeChange(WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0));
    EXPECT_FALSE(isThemeChange(WM_SIZE, 0, 0));
    EXPECT_TRUE(isSessionEnd(WM_ENDSESSION, TRUE));
    EXPECT_FALSE(isSessionEnd(WM_ENDSESSION, FALSE));
    EXPECT_FALSE(isSessionEnd(WM_QUERYENDSESSION, TRUE));
}
