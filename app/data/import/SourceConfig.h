#pragma once

#include "data/MediaKind.h"

#include <QString>

#include <exception>

namespace koru42 {

// What the user entered for one playlist.
struct SourceConfig {
    SourceKind kind = SourceKind::xtream;
    QString name;     // as typed; may be empty
    QString url;      // Xtream: the server; M3U: the list's link; stored trimmed
    QString username; // Xtream only, trimmed
    QString password; // Xtream only, exactly as typed
    QString epgUrl;   // as typed; empty when none was entered
};

// The one failure of the catalog sources: a finished, translated sentence shown to the user as is.
class ImportException : public std::exception {
public:
    explicit ImportException(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace koru42
