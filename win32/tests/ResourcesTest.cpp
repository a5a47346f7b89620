#include "TestFiles.h"
#include "WinText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace koru42::win32;

namespace {

// The stand-in is built with the program's resource script, for version 0.6.3 build 9.
std::wstring standIn() {
    return test::programFolder() + L"koru42_standin.exe";
}

// VerQueryValueW points into block and gives the length in characters including the terminating
// null, which is dropped; a failed query or a zero length gives an empty string.
std::string versionText(const std::vector<char>& block, const wchar_t* name) {
    wchar_t* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !length)
        return {};
    return toUtf8(std::wstring(value, length - 1));
}

} // namespace

TEST(Resources, VersionBlockNamesTheProductAndItsBuild) {
    const DWORD size = GetFileVersionInfoSizeW(standIn().c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(standIn().c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00000006u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00030009u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00000006u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00030009u);
    EXPECT_EQ(versionText(block, L"ProductVersion"), "0.6.3+9");
    EXPECT_EQ(versionText(block, L"FileVersion"), "0.6.3+9");
    EXPECT_EQ(versionText(block, L"ProductName"), "KORU42");
}

TEST(Resources, IconGroupAndManifest) {
    HMODULE module =
        LoadLibraryExW(standIn().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    HRSRC icon = FindResourceW(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_NE(icon, nullptr);
    // The group's header: reserved 0, type 1 (icon), then the number of sizes it holds.
    const auto* group = static_cast<const WORD*>(LockResource(LoadResource(module, icon)));
    EXPECT_EQ(group[1], 1);
    EXPECT_EQ(group[2], 6);
    // The shell's small and large icons come from the group.
    HICON large = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, 32, 32, 0));
    EXPECT_NE(large, nullptr);
    if (large)
        DestroyIcon(large);

    HRSRC manifestResource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    ASSERT_NE(manifestResource, nullptr);
    // A resource is not null-terminated, so SizeofResource bounds the string.
    const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, manifestResource))),
                               SizeofResource(module, manifestResource));
    // The manifest must ask for no elevation, declare per-monitor v2 DPI awareness and list this
    // supported operating system id.
    for (const char* part : {"level=\"asInvoker\"", "<dpiAwareness", ">PerMonitorV2<",
                             "supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\""}) {
        SCOPED_TRACE(part);
        EXPECT_NE(manifest.find(part), std::string::npos);
    }
    // The module was loaded as data only, so freeing it releases the mapping without running any
    // of its code.
    FreeLibrary(module);
}
