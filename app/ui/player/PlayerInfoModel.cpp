#include "PlayerInfoModel.h"

#include "MpvPlayer.h"
#include "Playback.h"

#include <algorithm>

namespace koru42 {

QString infoPanelIdentity(std::optional<PlaybackKind> kind, const std::optional<MediaItem>& item,
                          const std::optional<SeriesPlayback>& series) {
    if (kind == PlaybackKind::live && item)
        return QStringLiteral("epg-%1").arg(item->id);
    if (kind == PlaybackKind::movie && item)
        return QStringLiteral("vod-%1").arg(item->id);
    if (kind == PlaybackKind::catchup && item)
        return QStringLiteral("catchup-%1").arg(item->id);
    if (kind == PlaybackKind::episode && series)
        return QStringLiteral("series-%1").arg(series->item.id);
    return {};
}

namespace {
// The longest a new title's panel waits for its picture (a stream may never start).
constexpr int kHoldLimitMs = 1000;
// After the picture is ready: time for it to be drawn before the panel is built.
constexpr int kAfterPictureMs = 120;
} // namespace

PlayerInfoModel::PlayerInfoModel(QObject* parent) : QObject(parent) {
    settle_.setSingleShot(true);
    connect(&settle_, &QTimer::timeout, this, &PlayerInfoModel::apply);
}

Playback* PlayerInfoModel::playback() const {
    return playback_;
}

void PlayerInfoModel::setPlayback(Playback* playback) {
    if (playback == playback_)
        return;
    if (playback_)
        disconnect(playback_, nullptr, this, nullptr);
    if (engine_)
        disconnect(engine_, nullptr, this, nullptr);
    engine_ = nullptr;
    playback_ = playback;
    if (playback_)
        connect(playback_, &Playback::changed, this, &PlayerInfoModel::update);
    Q_EMIT playbackChanged();
    // The title that plays when the panel appears is shown at once.
    pending_ =
        playback_ ? infoPanelIdentity(playback_->kind(), playback_->item(), playback_->series()) : QString();
    apply();
}

void PlayerInfoModel::update() {
    pending_ =
        playback_ ? infoPanelIdentity(playback_->kind(), playback_->item(), playback_->series()) : QString();
    if (pending_ == identity_) {
        settle_.stop();
        return;
    }
    // Nothing to wait for when nothing plays any more.
    if (pending_.isEmpty()) {
        apply();
        return;
    }
    // Something plays, so the engine exists; asking for it before would start one.
    if (!engine_) {
        engine_ = playback_->player();
        connect(engine_, &MpvPlayer::playbackRestarted, this, [this] {
            if (pending_ != identity_ && settle_.isActive())
                settle_.start(std::min(settle_.remainingTime(), kAfterPictureMs));
        });
    }
    // A zap within the wait keeps the first deadline: the panel follows within a second even while
    // the user keeps zapping.
    if (!settle_.isActive())
        settle_.start(kHoldLimitMs);
}

void PlayerInfoModel::apply() {
    settle_.stop();
    if (pending_ == identity_)
        return;
    identity_ = pending_;
    Q_EMIT identityChanged();
}

QString PlayerInfoModel::panel() const {
    return identity_.section(u'-', 0, 0);
}

qint64 PlayerInfoModel::itemId() const {
    return identity_.section(u'-', 1).toLongLong();
}

} // namespace koru42
