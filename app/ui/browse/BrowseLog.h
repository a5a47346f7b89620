#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The browse screens: QT_LOGGING_RULES="koru42.browse.debug=false" quiets its notes, "koru42.browse=false"
// everything.
Q_DECLARE_LOGGING_CATEGORY(lcBrowse)

} // namespace koru42
