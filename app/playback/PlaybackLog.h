#pragma once

#include <QLoggingCategory>

namespace koru42 {

// Playback and the engine: QT_LOGGING_RULES="koru42.playback.debug=false" quiets its notes,
// "koru42.playback=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcPlayback)

} // namespace koru42
