#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace koru42::bench {

// The longest time the UI thread went without serving its event loop, seen by a fast timer.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(2);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            if (now - last_ > worst_) {
                worst_ = now - last_;
                worstEnd_ = now;
            }
            last_ = now;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        worstEnd_ = 0;
        timer_.start();
    }
    double stopMs() {
        timer_.stop();
        return double(worst_) / 1e6;
    }

    // When the longest stall ended, in ms since start().
    double worstEndMs() const { return double(worstEnd_) / 1e6; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 worstEnd_ = 0;
};

} // namespace koru42::bench
