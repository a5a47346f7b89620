/*
 * Keeps the database and device kind it is given; start() finishes at once without calling
 * onCatalogChanged.
 */
#include "PortalClient.h"

namespace koru42 {

PortalClient::PortalClient(AppDatabase* database, DeviceKind deviceKind, QObject* parent)
    : QObject(parent), database_(database), deviceKind_(deviceKind) {}

QCoro::Task<void> PortalClient::start(std::function<void()> onCatalogChanged) {
    Q_UNUSED(onCatalogChanged);
    co_return;
}

} // namespace koru42
