#include "BrowseLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcBrowse, "koru42.browse")

} // namespace koru42
