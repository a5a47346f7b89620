#pragma once

#include "MediaKind.h"

#include "UserMessageError.h"

#include <QString>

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
class ImportException : public UserMessageError {
public:
    using UserMessageError::UserMessageError;
};

} // namespace koru42
