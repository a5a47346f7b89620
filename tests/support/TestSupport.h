#pragma once

#include "SyncWait.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <exception>
#include <functional>
#include <optional>

#include <ostream>

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '"' << bytes.toStdString() << '"';
}

namespace koru42::test {

using koru42::sync::await;

// Spins the event loop until `done` is true or `timeoutMs` passed; returns the last value of `done`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000);

// Sets the viewer's time zone (TZ) for this process while it lives and restores the previous one.
class ViewerZone {
public:
    explicit ViewerZone(const char* zone);
    ~ViewerZone();
    ViewerZone(const ViewerZone&) = delete;
    ViewerZone& operator=(const ViewerZone&) = delete;

private:
    bool had_;
    QByteArray old_;
};

// A fresh temporary directory that is removed at the end of the test.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Makes a file or directory refuse every change while it lives, the way a read-only medium does.
// Tests run as root, whom permission bits do not stop: for root it sets the immutable attribute
// (binding root too; set through the file system's flags), for other users it clears the write
// bits. `active()` is false where neither worked (a file system without the attribute).
class WriteProtection {
public:
    explicit WriteProtection(const QString& path);
    ~WriteProtection();
    WriteProtection(const WriteProtection&) = delete;
    WriteProtection& operator=(const WriteProtection&) = delete;

    bool active() const { return active_; }
    // Why it is not active, for a skipped test.
    const QString& failure() const { return failure_; }

private:
    QString path_;
    bool active_ = false;
    bool immutable_ = false;
    QString failure_;
};

} // namespace koru42::test
