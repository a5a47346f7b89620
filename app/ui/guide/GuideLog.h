#pragma once

#include <QLoggingCategory>

namespace koru42 {

// The programme grid: QT_LOGGING_RULES="koru42.guide=false" quiets it.
Q_DECLARE_LOGGING_CATEGORY(lcGuide)

} // namespace koru42
