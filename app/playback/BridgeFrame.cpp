#include "BridgeFrame.h"

#include "MpvPlayer.h"

#include <QCoroFuture>
#include <QTimer>

#include <memory>

namespace koru42 {

QUrl BridgeFrame::source() const {
    if (!frame_)
        return {};
    return QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(frame_->toBase64()));
}

void BridgeFrame::set(std::optional<QByteArray> frame) {
    if (frame == frame_)
        return;
    frame_ = std::move(frame);
    Q_EMIT changed();
}

void BridgeFrame::clear() {
    ++generation_;
    set(std::nullopt);
}

QCoro::Task<void> BridgeFrame::hold(MpvPlayer& player) {
    if (frame_)
        co_return;
    QFuture<QByteArray> shot = player.screenshotJpeg(int(kScreenshotLimit.count()));
    const QByteArray jpeg = co_await shot;
    if (!jpeg.isEmpty())
        set(jpeg);
}

void BridgeFrame::releaseOnFirstFrame(MpvPlayer& player, int generation, int fileSerial) {
    if (!frame_)
        return;
    // Whichever comes first, a frame well past the start or the limit, ends both.
    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto release = [this, generation, limit, connection] {
        QObject::disconnect(*connection);
        limit->stop();
        limit->deleteLater();
        // A newer switch owns the still image now.
        if (generation_ == generation)
            set(std::nullopt);
    };
    // Positions of the channel before may still arrive; only those of the new file count.
    *connection =
        connect(&player, &MpvPlayer::positionChanged, this, [&player, release, fileSerial](double seconds) {
            if (seconds > 0.080 && player.fileSerial() > fileSerial)
                release();
        });
    connect(limit, &QTimer::timeout, this, release);
    limit->start(kLimit);
}

} // namespace koru42
