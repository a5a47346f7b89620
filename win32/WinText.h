#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace koru42::win32 {

// UTF-16 to UTF-8. Text that is not valid UTF-16 (a lone surrogate) gives an empty string rather than
// replacement characters, so a broken argument cannot pass for a different valid one.
std::string toUtf8(std::wstring_view text);
// UTF-8 to UTF-16; invalid UTF-8 gives an empty string.
std::wstring toUtf16(std::string_view text);

// Splits a command line the way the system does for every program, drops the first element (the
// program's path) and converts the rest to UTF-8.
std::vector<std::string> argumentsFromCommandLine(std::wstring_view commandLine);
// The arguments this process was started with, after its path, in UTF-8.
std::vector<std::string> processArguments();

// Quotes one argument so that the system's splitting gives it back unchanged.
std::wstring quoteArgument(std::wstring_view argument);

// The system's text for an error code, in UTF-8; the code in hexadecimal when it has none.
std::string systemMessage(unsigned long code);

} // namespace koru42::win32
