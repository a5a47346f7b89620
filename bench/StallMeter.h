#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace koru42::bench {

// The longest time the UI thread went without serving its event loop, seen by a fast timer, and how
// much of that time the thread was ready to run but waited for a processor (on a busy machine the
// scheduler, not the program, makes such a stall). The waiting time is -1 where the kernel does not
// tell it.
class StallMeter {
public:
    StallMeter() {
        timer_.setInterval(2);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            const qint64 waited = runQueueNs();
            if (now - last_ > worst_) {
                worst_ = now - last_;
                worstEnd_ = now;
                worstWaited_ = waited < 0 || lastWaited_ < 0 ? -1 : waited - lastWaited_;
            }
            last_ = now;
            lastWaited_ = waited;
        });
    }
    void start() {
        clock_.start();
        last_ = 0;
        worst_ = 0;
        worstEnd_ = 0;
        worstWaited_ = -1;
        lastWaited_ = runQueueNs();
        timer_.start();
    }
    double stopMs() {
        timer_.stop();
        return double(worst_) / 1e6;
    }

    // When the longest stall ended, in ms since start().
    double worstEndMs() const { return double(worstEnd_) / 1e6; }
    // How long the thread waited for a processor during the longest stall; -1 when unknown.
    double worstRunQueueMs() const { return worstWaited_ < 0 ? -1 : double(worstWaited_) / 1e6; }

private:
    // Nanoseconds this thread has spent runnable but not running, from /proc (schedstat's second field).
    static qint64 runQueueNs() {
        QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = stat.readAll().split(' ');
        return fields.size() >= 2 ? fields.at(1).toLongLong() : -1;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
    qint64 worstEnd_ = 0;
    qint64 worstWaited_ = -1;
    qint64 lastWaited_ = -1;
};

} // namespace koru42::bench
