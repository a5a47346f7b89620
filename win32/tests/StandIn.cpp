// Stands in for the program in the installer's tests: it carries the program's resources, notes each
// start in started.txt beside itself (a line with its first argument), with --wait keeps running for a
// minute as the real program would while the installer replaces it, and with
// --update <installer> <switches…> starts the installer as the update does and ends at once.
#include "WinProcess.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    char path[MAX_PATH];
    const std::string self(path, GetModuleFileNameA(nullptr, path, MAX_PATH));
    std::ofstream(self.substr(0, self.find_last_of('\\') + 1) + "started.txt",
                  std::ios::app | std::ios::binary)
        << (argc > 1 ? argv[1] : "") << '\n';
    if (argc > 1 && std::strcmp(argv[1], "--wait") == 0)
        Sleep(60000);
    if (argc > 2 && std::strcmp(argv[1], "--update") == 0)
        return koru42::win32::startProcess(argv[2], std::vector<std::string>(argv + 3, argv + argc)) ? 1 : 0;
    return 0;
}
