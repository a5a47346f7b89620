#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace koru42 {

// A failure that carries a finished sentence for the user, shown as it comes.
class UserMessageError : public std::exception {
public:
    explicit UserMessageError(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace koru42
