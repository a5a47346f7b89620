#include "WinConsole.h"

#include <windows.h>

#include <objbase.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace koru42::win32 {

namespace {

// A windowed program starts with standard output and error going nowhere; point them at the console.
void reopenStandardStreams() {
    FILE* stream = nullptr;
    if (freopen_s(&stream, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&stream, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stderr), 2);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
    std::cout.clear();
    std::cerr.clear();
}

} // namespace

ConsoleOrigin attachConsole() {
    ConsoleOrigin origin = ConsoleOrigin::None;
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        origin = ConsoleOrigin::Parent;
    else if (IsDebuggerPresent() && AllocConsole())
        origin = ConsoleOrigin::Created;
    if (origin != ConsoleOrigin::None)
        reopenStandardStreams();
    return origin;
}

ComApartment::ComApartment() {
    // S_FALSE: already an apartment of this kind; it still needs its matching uninitialise.
    initialised_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
}

ComApartment::~ComApartment() {
    if (initialised_)
        CoUninitialize();
}

} // namespace koru42::win32
