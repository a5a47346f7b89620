#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace koru42 {

// Why an operating-system step failed: a German sentence of the translation table, which the caller
// shows through tr(), and what the system said, shown as it comes. Either may be empty.
struct PlatformProblem {
    QString sentence;
    QString detail;
};

// What installing an update needs from the operating system. The update service reaches the system only
// through this, so tests can watch what would be started instead of starting it.
class UpdatePlatform {
public:
    virtual ~UpdatePlatform() = default;

    // Whether this build is offered installers at all (Windows builds only).
    virtual bool installsUpdates() const = 0;
    // Where the installer is downloaded to.
    virtual QString tempFolder() const = 0;
    // Opens a web address in the system browser; false when that failed.
    virtual bool openInBrowser(const QUrl& url) = 0;
    // Nothing when the file carries a valid signature from a trusted publisher, else why not. Called on
    // a worker thread: the check may wait for the network.
    virtual std::optional<PlatformProblem> signatureProblem(const QString& path) = 0;
    // Starts a program without waiting for it; nothing on success, else why not.
    virtual std::optional<PlatformProblem> startDetached(const QString& program,
                                                         const QStringList& arguments) = 0;
    // Ends this program with exit code 0 so that the installer can replace it.
    virtual void quitApplication() = 0;
};

// The implementation for the system this program was built for.
std::unique_ptr<UpdatePlatform> createSystemUpdatePlatform();

} // namespace koru42
