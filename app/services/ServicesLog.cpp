/*
 * Defines the services and portal logging categories declared in ServicesLog.h.
 */
#include "ServicesLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcServices, "koru42.services")
Q_LOGGING_CATEGORY(lcPortal, "koru42.portal")

} // namespace koru42
