#ifdef _WIN32

#include "UpdatePlatform.h"

#include <QCoreApplication>
#include <QDir>

#include <windows.h>

#include <shellapi.h>
#include <softpub.h>
#include <wintrust.h>

namespace koru42 {

namespace {

QString systemMessage(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length ? QString::fromWCharArray(text, int(length)).trimmed()
                             : QStringLiteral("0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
    if (text)
        LocalFree(text);
    return message;
}

// Quotes one command-line argument the way the C runtime splits them again.
QString quoted(const QString& argument) {
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) && !argument.contains(QLatin1Char('"')))
        return argument;
    QString out = QStringLiteral("\"");
    int slashes = 0;
    for (const QChar ch : argument) {
        if (ch == QLatin1Char('\\')) {
            ++slashes;
            continue;
        }
        if (ch == QLatin1Char('"'))
            out += QString(slashes * 2 + 1, QLatin1Char('\\'));
        else
            out += QString(slashes, QLatin1Char('\\'));
        slashes = 0;
        out += ch;
    }
    out += QString(slashes * 2, QLatin1Char('\\'));
    out += QLatin1Char('"');
    return out;
}

class WindowsUpdatePlatform final : public UpdatePlatform {
public:
    bool installsUpdates() const override { return true; }

    QString tempFolder() const override { return QDir::tempPath(); }

    bool openInBrowser(const QUrl& url) override {
        const std::wstring address = url.toString(QUrl::FullyEncoded).toStdWString();
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }

    // A valid Authenticode signature that chains to a trusted root, with revocation checked.
    std::optional<PlatformProblem> signatureProblem(const QString& path) override {
        const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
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
        const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
        if (status == ERROR_SUCCESS)
            return std::nullopt;
        return PlatformProblem{QStringLiteral("Die Signatur der Datei ist ungültig."),
                               systemMessage(DWORD(status))};
    }

    std::optional<PlatformProblem> startDetached(const QString& program,
                                                 const QStringList& arguments) override {
        QString commandLine = quoted(QDir::toNativeSeparators(program));
        for (const QString& argument : arguments)
            commandLine += QLatin1Char(' ') + quoted(argument);
        std::wstring command = commandLine.toStdWString();
        const std::wstring application = QDir::toNativeSeparators(program).toStdWString();
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(application.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return PlatformProblem{{}, systemMessage(GetLastError())};
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return std::nullopt;
    }

    void quitApplication() override { QCoreApplication::exit(0); }
};

} // namespace

std::unique_ptr<UpdatePlatform> createSystemUpdatePlatform() {
    return std::make_unique<WindowsUpdatePlatform>();
}

} // namespace koru42

#endif
