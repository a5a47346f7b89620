#include "StoreLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcStore, "koru42.store")

} // namespace koru42
