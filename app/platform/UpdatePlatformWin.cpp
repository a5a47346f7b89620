/*
 * Windows implementation of UpdatePlatform, handed out by createSystemUpdatePlatform. Each system
 * step is passed to a helper in WinProcess.h, with QString paths and arguments turned into
 * std::string first. When a helper returns a problem text, it is wrapped in a PlatformProblem, and
 * the helper's own words become the detail.
 */
#ifdef _WIN32

#include "UpdatePlatform.h"

#include "WinProcess.h"

#include <QCoreApplication>
#include <QDir>

#include <string>
#include <vector>

namespace koru42 {

namespace {

// Gives the path backslash separators and UTF-8 bytes. For example, "C:/Temp/setup.exe" becomes
// "C:\Temp\setup.exe".
std::string nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

class WindowsUpdatePlatform final : public UpdatePlatform {
public:
    bool installsUpdates() const override { return true; }

    QString tempFolder() const override { return QDir::tempPath(); }

    bool openInBrowser(const QUrl& url) override {
        // FullyEncoded hands over the address percent-encoded, so the std::string holds plain
        // ASCII.
        return win32::openInBrowser(url.toString(QUrl::FullyEncoded).toStdString());
    }

    std::optional<PlatformProblem> signatureProblem(const QString& path) override {
        const std::optional<std::string> problem = win32::signatureProblem(nativePath(path));
        if (!problem)
            return std::nullopt;
        // The sentence is the translation table's key. The helper's text is kept as the detail and
        // shown as it comes.
        return PlatformProblem{QStringLiteral("Die Signatur der Datei ist ungültig."),
                               QString::fromStdString(*problem)};
    }

    std::optional<PlatformProblem> startDetached(const QString& program,
                                                 const QStringList& arguments) override {
        // Arguments are only converted to UTF-8, with no separator change, because only the
        // program is treated as a path.
        std::vector<std::string> converted;
        for (const QString& argument : arguments)
            converted.push_back(argument.toStdString());
        const std::optional<std::string> problem = win32::startProcess(nativePath(program), converted);
        if (!problem)
            return std::nullopt;
        // There is no sentence here, only the system's text, so the caller gets the detail alone.
        return PlatformProblem{{}, QString::fromStdString(*problem)};
    }

    void quitApplication() override { QCoreApplication::exit(0); }
};

} // namespace

std::unique_ptr<UpdatePlatform> createSystemUpdatePlatform() {
    return std::make_unique<WindowsUpdatePlatform>();
}

} // namespace koru42

#endif
