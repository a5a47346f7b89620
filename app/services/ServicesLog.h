#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The services (start, quit, favourites, play requests): QT_LOGGING_RULES="koru42.services.debug=false"
// quiets its notes, "koru42.services=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcServices)

// The portal client and the playlist sync.
Q_DECLARE_LOGGING_CATEGORY(lcPortal)

} // namespace koru42
