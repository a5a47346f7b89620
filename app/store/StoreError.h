#pragma once

#include <QString>

#include <stdexcept>

namespace koru42 {

// A failure of the store: SQLite's result code and a message for the debug output or, at start-up,
// for the user. Store errors reach callers unchanged.
class StoreError : public std::runtime_error {
public:
    StoreError(int code, const QString& message)
        : std::runtime_error(message.toStdString()), code_(code), message_(message) {}

    int code() const { return code_; }
    QString message() const { return message_; }

private:
    int code_;
    QString message_;
};

} // namespace koru42
