/*
 * Copies the playing series' info once, when the QML component completes, and does not follow the
 * playback after that. `selectSeason` rebuilds one season's rows through `seasonRows` and emits
 * `seasonChanged`, the one signal behind every shown property.
 */
#include "EpisodeChoices.h"

#include "Playback.h"
#include "SeriesPlayback.h"

namespace koru42 {

EpisodeChoices::EpisodeChoices(QObject* parent) : QObject(parent) {}

void EpisodeChoices::setPlayback(Playback* playback) {
    if (playback_ == playback)
        return;
    playback_ = playback;
    Q_EMIT playbackChanged();
}

void EpisodeChoices::componentComplete() {
    // Anything other than an episode playback of a series with episodes leaves `info_` empty, so
    // `available` stays false.
    if (!playback_ || playback_->kind() != PlaybackKind::episode || !playback_->series() ||
        playback_->series()->info.episodes.isEmpty())
        return;
    info_ = playback_->series()->info;
    seriesName_ = playback_->series()->item.name;
    current_ = playback_->episodeIndex();
    // A missing or out-of-range episode index falls back to the first season.
    const bool known = current_ >= 0 && current_ < info_->episodes.size();
    selectSeason(int(known ? info_->episodes[current_].season : info_->seasons().first()));
}

QVariantList EpisodeChoices::seasons() const {
    QVariantList list;
    if (info_)
        for (qint64 season : info_->seasons())
            list.append(season);
    return list;
}

void EpisodeChoices::selectSeason(int season) {
    // Before the snapshot, or for a season the series lacks, nothing changes and no signal is
    // emitted.
    if (!info_ || !info_->seasons().contains(season))
        return;
    season_ = season;
    episodes_ = seasonRows(*info_, season);
    Q_EMIT seasonChanged();
}

void EpisodeChoices::play(int index) {
    if (playback_ && info_ && index >= 0 && index < info_->episodes.size())
        playback_->jumpToEpisode(index);
}

} // namespace koru42
