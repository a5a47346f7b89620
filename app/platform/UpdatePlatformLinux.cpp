#ifndef _WIN32

#include "UpdatePlatform.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>

namespace koru42 {

namespace {

// Linux builds are updated by the system's package manager: the portal's installers are Windows
// programs, and there is no code-signature check to vouch for a downloaded file.
class LinuxUpdatePlatform final : public UpdatePlatform {
public:
    bool installsUpdates() const override { return false; }
    QString tempFolder() const override { return QDir::tempPath(); }
    bool openInBrowser(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    std::optional<PlatformProblem> signatureProblem(const QString&) override {
        return PlatformProblem{QStringLiteral("Signaturprüfung ist auf diesem System nicht möglich."), {}};
    }
    std::optional<PlatformProblem> startDetached(const QString& program,
                                                 const QStringList& arguments) override {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        if (process.startDetached())
            return std::nullopt;
        return PlatformProblem{{}, process.errorString()};
    }
    void quitApplication() override { QCoreApplication::exit(0); }
};

} // namespace

std::unique_ptr<UpdatePlatform> createSystemUpdatePlatform() {
    return std::make_unique<LinuxUpdatePlatform>();
}

} // namespace koru42

#endif
