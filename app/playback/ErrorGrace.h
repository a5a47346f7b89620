#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>

namespace koru42 {

// Holds back an engine error until playback has failed to move on for a while, so that a stream that
// recovers by itself shows nothing.
class ErrorGrace : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kGrace{4000};

    explicit ErrorGrace(QObject* parent = nullptr);

    void setGrace(std::chrono::milliseconds grace) { grace_ = grace; }
    void engineFailed();
    // A position of the engine; true when it differs from the last one, which counts as playback going on.
    bool progressed(double seconds);
    void cancel() { timer_.stop(); }

Q_SIGNALS:
    // The grace passed without progress since the error.
    void expired();

private:
    using Clock = std::chrono::steady_clock;

    QTimer timer_;
    std::chrono::milliseconds grace_ = kGrace;
    Clock::time_point failedAt_{};
    double lastPosition_ = 0;
    Clock::time_point lastProgress_{};
};

} // namespace koru42
