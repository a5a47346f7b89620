// Records how it was started, in arguments.txt beside itself: the raw command line on the first line,
// then each argument after the program's path on a line of its own, all in UTF-8.
#include "WinText.h"

#include <windows.h>

#include <fstream>
#include <string>

int main() {
    using namespace koru42::win32;
    wchar_t path[MAX_PATH];
    const std::wstring self(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
    const std::wstring commandLine = GetCommandLineW();
    {
        std::ofstream out((folder + L"arguments.tmp").c_str(), std::ios::binary | std::ios::trunc);
        out << toUtf8(commandLine) << '\n';
        for (const std::string& argument : argumentsFromCommandLine(commandLine))
            out << argument << '\n';
    }
    // Whoever waits for the file sees it only once it is complete.
    return MoveFileExW((folder + L"arguments.tmp").c_str(), (folder + L"arguments.txt").c_str(),
                       MOVEFILE_REPLACE_EXISTING)
               ? 0
               : 1;
}
