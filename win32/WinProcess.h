#pragma once

#include <optional>
#include <string>
#include <vector>

namespace koru42::win32 {

// Nothing when the file (a UTF-8 path) carries a valid Authenticode signature that chains to a trusted
// root, revocation checked; otherwise the system's reason.
std::optional<std::string> signatureProblem(const std::string& path);

// Starts a program without waiting for it, each argument reaching it exactly as given. Nothing on
// success; otherwise the system's reason.
std::optional<std::string> startProcess(const std::string& program,
                                        const std::vector<std::string>& arguments);

// Whether `url` is a fully encoded http or https address with a host: the only kind the browser gets.
// The shell runs whatever it is handed (a program by its path, a file: or UNC address, another
// protocol's handler), so anything else, even a mere quote or space, is refused.
bool isWebAddress(const std::string& url);

// Opens a web address (see isWebAddress) in the user's browser; false for any other text or when the
// system could not.
bool openInBrowser(const std::string& url);

// Calls `quit` (on a thread the system starts) when the console asks the program to end: Ctrl+C,
// Ctrl+Break, the console window closed, the user logging off or the system shutting down. For the last
// three the system ends the process once the handler returns, so the handler then holds it for up to
// `holdMilliseconds` to let the quit finish. Returns whether the handler was installed.
bool onConsoleEnd(void (*quit)(), unsigned long holdMilliseconds);

} // namespace koru42::win32
