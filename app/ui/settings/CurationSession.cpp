#include "CurationSession.h"

namespace koru42 {

CurationSession::~CurationSession() {
    if (!changed_ || !revision_)
        return;
    // Not while the screen is being torn down: the catalog screens rebuild on the next turn.
    QMetaObject::invokeMethod(revision_.data(), &CatalogRevision::bump, Qt::QueuedConnection);
}

void CurationSession::setRevision(CatalogRevision* revision) {
    if (revision_ == revision)
        return;
    revision_ = revision;
    Q_EMIT revisionChanged();
}

void CurationSession::markChanged() {
    if (changed_)
        return;
    changed_ = true;
    Q_EMIT changedChanged();
}

} // namespace koru42
