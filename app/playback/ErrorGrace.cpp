#include "ErrorGrace.h"

namespace koru42 {

ErrorGrace::ErrorGrace(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    // A coarse timer may fire early; the grace is a promise to the user.
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (lastProgress_ <= failedAt_)
            Q_EMIT expired();
    });
}

void ErrorGrace::engineFailed() {
    failedAt_ = Clock::now();
    timer_.start(grace_);
}

bool ErrorGrace::progressed(double seconds) {
    if (seconds == lastPosition_)
        return false;
    lastPosition_ = seconds;
    lastProgress_ = Clock::now();
    return true;
}

} // namespace koru42
