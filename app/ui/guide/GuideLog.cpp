#include "GuideLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcGuide, "koru42.guide")

} // namespace koru42
