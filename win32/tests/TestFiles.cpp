/*
 * Helpers that find the running test program's folder and read a file whole.
 */
#include "TestFiles.h"

#include <windows.h>

#include <fstream>
#include <sstream>

namespace koru42::win32::test {

std::wstring programFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The slice keeps the last backslash, so a file name can be appended directly.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

std::string readFile(const std::wstring& path) {
    std::ifstream file(path.c_str(), std::ios::binary);
    std::ostringstream content;
    // A file that failed to open yields nothing, so the result is empty.
    content << file.rdbuf();
    return content.str();
}

} // namespace koru42::win32::test
