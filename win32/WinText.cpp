/*
 * Converts between UTF-8 and UTF-16 with strict error flags, splits command lines and quotes
 * single arguments by the system's splitting rules, and turns error codes into text. The
 * conversions are the shared step: argument splitting and system messages pass through toUtf8, and
 * quoteArgument's output is what startProcess joins into a command line.
 */
#include "WinText.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace koru42::win32 {

std::string toUtf8(std::wstring_view text) {
    if (text.empty())
        return {};
    // The first call with no buffer returns the needed size; WC_ERR_INVALID_CHARS makes it 0 for
    // invalid input, which then gives an empty result.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string out(size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

std::wstring toUtf16(std::string_view text) {
    if (text.empty())
        return {};
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring out(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), out.data(), length);
    return out;
}

std::vector<std::string> argumentsFromCommandLine(std::wstring_view commandLine) {
    // The copy supplies the terminating null that CommandLineToArgvW needs and a string_view need
    // not carry.
    const std::wstring terminated(commandLine);
    int count = 0;
    wchar_t** split = CommandLineToArgvW(terminated.c_str(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    // Starts at 1 to drop the program's path.
    for (int i = 1; i < count; ++i)
        arguments.push_back(toUtf8(split[i]));
    LocalFree(split);
    return arguments;
}

std::vector<std::string> processArguments() {
    return argumentsFromCommandLine(GetCommandLineW());
}

std::wstring quoteArgument(std::wstring_view argument) {
    // An empty argument is quoted too, otherwise it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
        return std::wstring(argument);
    // Backslashes are literal except before a quote, where each pair stands for one backslash.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (const wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        // A backslash run before a quote is doubled and one more escapes the quote: a\"b becomes
        // a\\\"b inside the quotes.
        out.append(ch == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += ch;
    }
    out.append(backslashes * 2, L'\\');
    out += L'"';
    return out;
}

std::string systemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length ? toUtf8(std::wstring_view(text, length)) : std::string();
    if (text)
        LocalFree(text);
    // System texts end with a line break, sometimes after a space, which is trimmed off.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
        message.pop_back();
    if (message.empty()) {
        char hex[16];
        // For example code 5 with no text gives 0x00000005.
        std::snprintf(hex, sizeof hex, "0x%08lx", code);
        message = hex;
    }
    return message;
}

} // namespace koru42::win32
