#pragma once

#include <QUrl>

namespace koru42 {

// Where the portal is and how long one exchange with it may take. The container holds one and hands
// it to everything that talks to the portal. A default-made endpoint names no portal: every request
// fails at once and nothing leaves the machine, so only the program itself (with `built()`) reaches
// the real portal.
struct PortalEndpoint {
    // https, ending in "/"; plain http only to this machine (isAcceptablePortalUrl).
    QUrl base;
    // Whole-exchange time-out of every request.
    int timeoutMs = 15000;

    // The portal this build talks to.
    static PortalEndpoint built();

    bool operator==(const PortalEndpoint&) const = default;
};

} // namespace koru42
