/*
 * Implements test helpers that change process or file state for one scope and undo it afterwards:
 * the TZ variable, write protection of a path, and a temporary directory. Each guard records in
 * its constructor whatever its destructor needs in order to restore the state. waitUntil polls a
 * condition while it keeps the event loop running.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace koru42::test {

// had_ separates an unset TZ from one set to an empty value, so the destructor can restore the
// exact earlier state.
ViewerZone::ViewerZone(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ")) {
    qputenv("TZ", zone);
    // tzset makes the C library's time functions read TZ again; without it they could keep the old
    // zone.
    tzset();
}

ViewerZone::~ViewerZone() {
    if (had_)
        qputenv("TZ", old_);
    else
        qunsetenv("TZ");
    tzset();
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        // Checks once more after the deadline, so a condition that became true during the last
        // pass still counts.
        if (deadline.hasExpired())
            return done();
        // Handles events for at most 20 ms per pass, then sleeps 1 ms so the loop does not spin
        // hot.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// QTemporaryDir replaces the trailing XXXXXX with random characters, so parallel tests get
// separate directories.
TempDir::TempDir() : dir_(QDir::tempPath() + QStringLiteral("/koru42-test-XXXXXX")) {}

namespace {

// Sets or clears the immutable attribute; an empty text on success, else why not.
QString setImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int flags = 0;
    QString failure;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        // Changes only the immutable bit and keeps the file's other flags.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
            failure = QString::fromLocal8Bit(std::strerror(errno));
    }
    ::close(fd);
    return failure;
}

} // namespace

WriteProtection::WriteProtection(const QString& path) : path_(path) {
    // Only root gets the immutable attribute; on failure failure_ carries the reason and active_
    // stays false.
    if (::geteuid() == 0) {
        failure_ = setImmutable(path_, true);
        immutable_ = active_ = failure_.isEmpty();
        if (!active_)
            failure_ = QStringLiteral("immutable attribute not available: ") + failure_;
        return;
    }
    struct stat info {};
    const QByteArray native = QFile::encodeName(path_);
    active_ = ::stat(native.constData(), &info) == 0 &&
              ::chmod(native.constData(), info.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    if (!active_)
        failure_ = QString::fromLocal8Bit(std::strerror(errno));
}

WriteProtection::~WriteProtection() {
    if (!active_)
        return;
    if (immutable_) {
        setImmutable(path_, false);
        return;
    }
    // Reads the current mode and adds back only the owner's write bit.
    struct stat info {};
    const QByteArray native = QFile::encodeName(path_);
    if (::stat(native.constData(), &info) == 0)
        ::chmod(native.constData(), info.st_mode | S_IWUSR);
}

} // namespace koru42::test
