#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The player's screens: QT_LOGGING_RULES="koru42.playerview.debug=false" quiets its notes,
// "koru42.playerview=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcPlayerView)

} // namespace koru42
