/*
 * Picture-in-picture controller whose initialisation does nothing, so it stays unavailable and
 * inactive.
 */
#include "PipController.h"

namespace koru42 {

PipController::PipController(QObject* parent) : QObject(parent) {}

QCoro::Task<void> PipController::init() {
    co_return;
}

} // namespace koru42
