#pragma once

#include "SyncWait.h"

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

// A fresh temporary directory that is removed at the end of the test.
class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

} // namespace koru42::test
