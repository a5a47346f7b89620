#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The store: QT_LOGGING_RULES="koru42.store.debug=false" quiets its notes, "koru42.store=false" everything.
Q_DECLARE_LOGGING_CATEGORY(lcStore)

} // namespace koru42
