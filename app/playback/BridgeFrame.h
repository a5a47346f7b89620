#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

namespace koru42 {

class MpvPlayer;

// The last picture of a live channel, held while the next one opens so that a zap never shows black.
// Each switch claims a generation; only the newest switch may let the picture go.
class BridgeFrame : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kScreenshotLimit{250};
    static constexpr std::chrono::milliseconds kLimit{8000};

    explicit BridgeFrame(QObject* parent = nullptr) : QObject(parent) {}

    const std::optional<QByteArray>& frame() const { return frame_; }
    // A data address of the held picture for an Image; empty while none is held.
    QUrl source() const;

    // Takes the picture on screen, unless one is held already (a zap during a zap keeps the first).
    QCoro::Task<void> hold(MpvPlayer& player);
    int claim() { return ++generation_; }
    // Lets the picture go at a frame well into the file opened after `fileSerial`, or at the limit.
    void releaseOnFirstFrame(MpvPlayer& player, int generation, int fileSerial);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void set(std::optional<QByteArray> frame);

    std::optional<QByteArray> frame_;
    int generation_ = 0;
};

} // namespace koru42
