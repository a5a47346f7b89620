#include "PlayerInfoModel.h"

#include "AppServices.h"
#include "Playback.h"

namespace koru42 {

QString infoPanelIdentity(std::optional<PlaybackKind> kind, const std::optional<MediaItem>& item,
                          const std::optional<SeriesPlayback>& series) {
    if (kind == PlaybackKind::live && item)
        return QStringLiteral("epg-%1").arg(item->id);
    if (kind == PlaybackKind::movie && item)
        return QStringLiteral("vod-%1").arg(item->id);
    if (kind == PlaybackKind::episode && series)
        return QStringLiteral("series-%1").arg(series->item.id);
    return {};
}

PlayerInfoModel::PlayerInfoModel(QObject* parent) : QObject(parent) {}

void PlayerInfoModel::setServices(AppServices* services) {
    if (services == services_)
        return;
    if (playback_)
        disconnect(playback_, nullptr, this, nullptr);
    services_ = services;
    playback_ = services_ ? services_->playback() : nullptr;
    if (playback_)
        connect(playback_, &Playback::changed, this, &PlayerInfoModel::update);
    Q_EMIT servicesChanged();
    update();
}

void PlayerInfoModel::update() {
    const QString identity =
        playback_ ? infoPanelIdentity(playback_->kind(), playback_->item(), playback_->series()) : QString();
    if (identity == identity_)
        return;
    identity_ = identity;
    Q_EMIT identityChanged();
}

QString PlayerInfoModel::panel() const {
    return identity_.section(u'-', 0, 0);
}

qint64 PlayerInfoModel::itemId() const {
    return identity_.section(u'-', 1).toLongLong();
}

} // namespace koru42
