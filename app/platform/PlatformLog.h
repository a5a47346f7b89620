#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The platform layer: QT_LOGGING_RULES="koru42.platform.debug=false" quiets its notes,
// "koru42.platform=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

} // namespace koru42
