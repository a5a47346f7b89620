#include "Playback.h"

namespace koru42 {

Playback::Playback(AppDatabase* database, QObject* parent) : QObject(parent), database_(database) {}

QCoro::Task<void> Playback::loadPreferences() {
    co_return;
}

QCoro::Task<void> Playback::resumeLast() {
    co_return;
}

} // namespace koru42
