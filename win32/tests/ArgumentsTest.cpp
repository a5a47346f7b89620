/*
 * Checks that argumentsFromCommandLine splits a wide command line as the system does and returns
 * UTF-8, that quoteArgument round-trips through it, and that toUtf8 and toUtf16 turn broken input
 * into an empty string.
 */
#include "WinText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace koru42::win32;

namespace {

// One table row: name labels a failure through SCOPED_TRACE, commandLine is the input, and
// arguments is the expected UTF-8 list after the program path.
struct CommandLineCase {
    const char* name;
    std::wstring commandLine;
    std::vector<std::string> arguments;
};

} // namespace

TEST(Arguments, CommandLineSplitsByTheSystemsRulesIntoUtf8) {
    // A lone high surrogate (0xD800) has no UTF-8 form, so only the middle argument comes back
    // empty.
    const std::wstring invalidSurrogate = std::wstring(L"prog a x") + wchar_t(0xD800) + L"y c";
    // Backslashes count only before a quote: a\\\"b on the command line (three backslashes, then a
    // quote) gives one backslash per pair and an escaped quote, so a\"b.
    const std::vector<CommandLineCase> cases = {
        {"program only", L"C:\\KORU42\\koru42.exe", {}},
        {"program path is dropped", L"\"C:\\Program Files\\KORU42\\koru42.exe\" --tv", {"--tv"}},
        {"spaces separate", L"prog a  b\tc", {"a", "b", "c"}},
        {"quotes group", L"prog \"a b\" c", {"a b", "c"}},
        {"empty quoted argument", L"prog \"\" x", {"", "x"}},
        {"backslashes are literal", L"prog C:\\dir\\file a\\\\b", {"C:\\dir\\file", "a\\\\b"}},
        {"escaped quote", L"prog a\\\"b", {"a\"b"}},
        {"backslash pair before a quote",
         L"prog \"C:\\dir with space\\\\\" x",
         {"C:\\dir with space\\", "x"}},
        {"three backslashes and a quote", L"prog a\\\\\\\"b", {"a\\\"b"}},
        {"accents",
         L"prog Grüße",
         {"Gr\xC3\xBC\xC3\x9F"
          "e"}},
        {"non-BMP characters",
         L"prog \U0001F600 \"\U00020000 x\"",
         {"\xF0\x9F\x98\x80", "\xF0\xA0\x80\x80 x"}},
        {"invalid surrogate becomes empty", invalidSurrogate, {"a", "", "c"}},
    };
    for (const CommandLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(argumentsFromCommandLine(c.commandLine), c.arguments);
    }
}

// Quoting then splitting must return each argument as it was, including an empty one, a trailing
// backslash and backslashes right before a quote.
TEST(Arguments, QuotedArgumentsComeBackUnchanged) {
    const std::vector<std::wstring> arguments = {
        L"plain",      L"",          L"with space", L"tab\there",       L"say \"hi\"",
        L"trailing\\", L"C:\\a b\\", L"\\\\\"",     L"Gr\u00FC\u00DFe", L"\U0001F600 x",
    };
    for (const std::wstring& argument : arguments) {
        SCOPED_TRACE(toUtf8(argument));
        EXPECT_EQ(argumentsFromCommandLine(L"prog " + quoteArgument(argument)),
                  std::vector<std::string>{toUtf8(argument)});
    }
}

TEST(Arguments, TextConversionRejectsBrokenInput) {
    EXPECT_EQ(toUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80"), L"\U0001F600");
    // A lone low surrogate and text that ends inside a multi-byte sequence both become an empty
    // string, never partial text.
    EXPECT_EQ(toUtf8(std::wstring(1, wchar_t(0xDC00))), "");
    EXPECT_EQ(toUtf16("a\xC3"), L"");
}
