#ifdef _WIN32

#include "HostPlatform.h"

#include <windows.h>

#include <cstdio>

// Ask switchable-graphics drivers for the discrete GPU.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 0x00000001;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace koru42::host {

void prepareProcess() {
    // Debug output reaches the console the program was started from, if any.
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        FILE* stream = nullptr;
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void afterApplicationCreated() {}

} // namespace koru42::host

#endif
