/*
 * Builds the endpoint for the portal address compiled into the program as KORU42_PORTAL_URL.
 */
#include "PortalEndpoint.h"

namespace koru42 {

PortalEndpoint PortalEndpoint::built() {
    return PortalEndpoint{.base = QUrl(QStringLiteral(KORU42_PORTAL_URL))};
}

} // namespace koru42
