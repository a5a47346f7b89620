#include "UpdateService.h"

namespace koru42 {

UpdateService::UpdateService(AppDatabase* database, QObject* parent) : QObject(parent), database_(database) {}

// Only Windows builds are offered installers; elsewhere there is nothing to check yet.
QCoro::Task<void> UpdateService::check() {
    co_return;
}

} // namespace koru42
