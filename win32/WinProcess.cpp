/*
 * Wraps Win32 calls that reach outside the program: Authenticode verification of a file, starting
 * a process from a quoted command line, opening a checked web address through the shell, and a
 * console control handler that relays end requests to a quit callback. Strings cross the boundary
 * as UTF-8 and are converted with the WinText helpers, and failures come back as the system's text
 * from systemMessage. onConsoleEnd stores the callback before installing the handler, so the
 * handler never runs without one.
 */
#include "WinProcess.h"

#include "WinText.h"

#include <windows.h>

#include <shellapi.h>
#include <softpub.h>
#include <wintrust.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace koru42::win32 {

std::optional<std::string> signatureProblem(const std::string& path) {
    const std::wstring file = toUtf16(path);
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window, together with WTD_UI_NONE, keeps the verification from
    // showing any dialog.
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    // Frees what the verification kept, whatever its outcome.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    if (status == ERROR_SUCCESS)
        return std::nullopt;
    // The status is a trust result code; systemMessage gives its text, or the code in hexadecimal
    // when the system has none.
    return systemMessage(DWORD(status));
}

std::optional<std::string> startProcess(const std::string& program,
                                        const std::vector<std::string>& arguments) {
    const std::wstring application = toUtf16(program);
    // The program is also quoted as the first element, because the child splits the whole command
    // line and takes its own path from it.
    std::wstring commandLine = quoteArgument(application);
    for (const std::string& argument : arguments)
        commandLine += L' ' + quoteArgument(toUtf16(argument));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line buffer, so it gets the writable data of a
    // local copy, never a literal.
    if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return systemMessage(GetLastError());
    // Both handles are closed at once: nothing waits on the child, and it keeps running after they
    // are closed.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::nullopt;
}

bool isWebAddress(const std::string& url) {
    const auto startsWith = [&url](std::string_view scheme) {
        return url.size() >= scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char lower, char c) {
                   return lower == std::tolower(static_cast<unsigned char>(c));
               });
    };
    const std::size_t hostStart = startsWith("https://") ? 8 : startsWith("http://") ? 7 : 0;
    if (hostStart == 0 || hostStart == url.size() ||
        std::string_view("/?#").find(url[hostStart]) != std::string_view::npos)
        return false;
    // Printable ASCII only: the browser's command line gets the address in quotes.
    return std::all_of(url.begin(), url.end(),
                       [](char c) { return c > ' ' && c < 0x7F && c != '"' && c != '\\'; });
}

bool openInBrowser(const std::string& url) {
    if (!isWebAddress(url))
        return false;
    const std::wstring address = toUtf16(url);
    // Values above 32 mean success.
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns an HINSTANCE whose small values are error codes.
    return result > 32;
}

namespace {

// Set once before the handler is installed; read on the system's handler threads.
void (*g_quit)() = nullptr;
DWORD g_holdMilliseconds = 0;

BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        // Never null here, since onConsoleEnd sets it before installing this handler.
        g_quit();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        g_quit();
        // The process ends by itself once the quit is through and the program returns from main.
        Sleep(g_holdMilliseconds);
        return TRUE;
    default:
        // FALSE passes any other event on to the next handler.
        return FALSE;
    }
}

} // namespace

bool onConsoleEnd(void (*quit)(), unsigned long holdMilliseconds) {
    // A second call or a null callback is refused, so the globals are written only once, before
    // any handler thread can read them.
    if (g_quit || !quit)
        return false;
    g_quit = quit;
    g_holdMilliseconds = holdMilliseconds;
    return SetConsoleCtrlHandler(onConsoleEvent, TRUE) != FALSE;
}

} // namespace koru42::win32
