#include "CurationSession.h"

namespace koru42 {

CurationSession::~CurationSession() {
    if (!changed_ || !services_)
        return;
    // Not while the screen is being torn down: the catalog screens rebuild on the next turn.
    QMetaObject::invokeMethod(services_.data(), &AppServices::catalogChanged, Qt::QueuedConnection);
}

void CurationSession::setServices(AppServices* services) {
    if (services_ == services)
        return;
    services_ = services;
    Q_EMIT servicesChanged();
}

void CurationSession::markChanged() {
    if (changed_)
        return;
    changed_ = true;
    Q_EMIT changedChanged();
}

} // namespace koru42
