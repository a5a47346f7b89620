/*
 * Starts helper programs through startProcess and reads back what they wrote beside themselves.
 * The tests check that an installer gets its switches and that arbitrary arguments arrive byte for
 * byte, that a missing program or an unsigned file yields a reason, that openInBrowser accepts
 * only web addresses and starts no program, and that the display wake request can be set and
 * cleared. freshFolder gives each test a folder whose name has a space and a non-ASCII character,
 * and runRecorder copies the recording helper there and polls its arguments.txt.
 */
#include "TestFiles.h"
#include "WinPower.h"
#include "WinProcess.h"
#include "WinText.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace koru42::win32;

namespace {

// A folder with a space and a character beyond ASCII, as a user's temporary folder can have.
std::wstring freshFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    // GetTempPathW returns the number of characters it wrote, which bounds the string.
    const std::wstring folder = std::wstring(temp, GetTempPathW(MAX_PATH, temp)) + name + L" \u00E4\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    // A failure to create the folder is not checked, so a folder left from an earlier run is
    // reused; the stale arguments.txt is deleted so the poll cannot pick up a previous run's
    // result.
    DeleteFileW((folder + L"arguments.txt").c_str());
    return folder;
}

// Starts the recorder, copied to `file`, with `arguments` and returns the lines it recorded.
std::vector<std::string> runRecorder(const std::wstring& file, const std::vector<std::string>& arguments) {
    const std::wstring folder = file.substr(0, file.find_last_of(L'\\') + 1);
    // FALSE lets the copy overwrite an existing file, so the freshly built helper runs under the
    // name the test chose.
    EXPECT_TRUE(CopyFileW((test::programFolder() + L"record_arguments.exe").c_str(), file.c_str(), FALSE));
    // startProcess returns no value on success and a reason text otherwise.
    EXPECT_EQ(startProcess(toUtf8(file), arguments), std::nullopt);
    std::string recorded;
    // The helper renames a finished temporary file to arguments.txt, so the first non-empty read
    // is complete; polling every 50 ms gives up after 30 seconds with whatever was read, possibly
    // nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((recorded = test::readFile(folder + L"arguments.txt")).empty() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> lines;
    std::istringstream in(recorded);
    // getline keeps an empty argument as an empty line and adds nothing after the final newline,
    // so the count is the number of arguments plus one for the raw command line.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(Process, InstallerGetsExactlyTheUpdateSwitches) {
    const std::vector<std::string> switches = {"/SILENT", "/SP-", "/NOCANCEL", "/CLOSEAPPLICATIONS",
                                               "/RESTARTAPPLICATIONS"};
    const std::wstring installer = freshFolder(L"update") + L"KORU42-Setup.exe";
    const std::vector<std::string> lines = runRecorder(installer, switches);
    ASSERT_EQ(lines.size(), switches.size() + 1) << "the installer did not record its start";
    // The raw command line: the quoted program path, then the switches as they are.
    std::string expected = "\"";
    expected += toUtf8(installer);
    expected += "\" /SILENT /SP- /NOCANCEL /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS";
    // The program path is quoted because its folder has a space, while the switches appear without
    // quotes.
    EXPECT_EQ(lines[0], expected);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), switches);
}

TEST(Process, ArgumentsArriveUnchanged) {
    // The empty argument, the one with quotes and the one with a trailing backslash are the cases
    // where quoting must add or escape characters.
    const std::vector<std::string> arguments = {"a b", "say \"hi\"", "C:\\dir with space\\", "",
                                                "Gr\xC3\xBC\xC3\x9F"
                                                "e \xF0\x9F\x98\x80"};
    const std::vector<std::string> lines =
        runRecorder(freshFolder(L"arguments") + L"recorder.exe", arguments);
    ASSERT_EQ(lines.size(), arguments.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), arguments);
}

TEST(Process, MissingProgramGivesTheSystemsReason) {
    // The folder exists but holds no such file, so the start fails and a reason must come back.
    const auto problem = startProcess(toUtf8(freshFolder(L"missing") + L"nothing.exe"), {"/SILENT"});
    ASSERT_TRUE(problem.has_value());
    EXPECT_FALSE(problem->empty());
}

TEST(Process, UnsignedOrMissingFilesAreRefused) {
    // The test programs carry no signature, like a download that was tampered with.
    for (const wchar_t* name : {L"record_arguments.exe", L"koru42_standin.exe", L"no-such-file.exe"}) {
        SCOPED_TRACE(toUtf8(name));
        const auto problem = signatureProblem(toUtf8(test::programFolder() + name));
        ASSERT_TRUE(problem.has_value());
        EXPECT_FALSE(problem->empty());
    }
}

TEST(Process, BrowserIsHandedOnlyWebAddresses) {
    // Accepted only: http or https in any letter case, with a host, and made of printable ASCII
    // with no spaces, quotes or backslashes; percent escapes pass, raw non-ASCII bytes do not.
    const struct {
        const char* address;
        bool web;
    } cases[] = {
        {"https://portal.example/downloads/windows", true},
        {"HTTP://portal.example/a?b=c#d", true},
        {"http://192.0.2.1:8080/", true},
        {"https://portal.example/a%20b%22c", true},
        {"", false},
        {"https://", false},
        {"https:///C:/Windows/notepad.exe", false},
        {"https:portal.example", false},
        {"ftp://portal.example/", false},
        {"file:///C:/Windows/notepad.exe", false},
        {"javascript:alert(1)", false},
        {"ms-settings:", false},
        {"C:\\Users\\Public\\setup.exe", false},
        {"setup.exe", false},
        {"\\\\server\\share\\setup.exe", false},
        {" https://portal.example/", false},
        {"https://portal.example/a b", false},
        {"https://portal.example/\" --new-window \"file:///C:/", false},
        {"https://portal.example\\..\\setup.exe", false},
        {"https://portal.example/\xC3\xA4", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isWebAddress(c.address), c.web);
    }
}

TEST(Process, ProgramAddressesStartNothing) {
    const std::wstring folder = freshFolder(L"browser");
    const std::wstring program = folder + L"koru42.exe";
    DeleteFileW((folder + L"started.txt").c_str());
    ASSERT_TRUE(CopyFileW((test::programFolder() + L"koru42_standin.exe").c_str(), program.c_str(), FALSE));
    // The same program as a file: address with forward slashes, a second form the shell could
    // start.
    std::string fileAddress = "file:///" + toUtf8(program);
    std::replace(fileAddress.begin(), fileAddress.end(), '\\', '/');
    for (const std::string& address : {toUtf8(program), fileAddress}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(openInBrowser(address));
    }
    // A program the shell had started would have noted its start by the time this one has.
    ASSERT_EQ(startProcess(toUtf8(program), {"--after"}), std::nullopt);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (test::readFile(folder + L"started.txt").find("--after") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(test::readFile(folder + L"started.txt"), "--after\n");
}

TEST(Process, DisplayIsKeptAwakeAndReleased) {
    // Releasing comes second, so the test leaves the display request cleared; both calls must
    // report success.
    EXPECT_TRUE(keepDisplayAwake(true));
    EXPECT_TRUE(keepDisplayAwake(false));
}
