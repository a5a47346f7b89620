#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The settings screens: QT_LOGGING_RULES="koru42.settings.debug=false" quiets its notes,
// "koru42.settings=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcSettings)

} // namespace koru42
