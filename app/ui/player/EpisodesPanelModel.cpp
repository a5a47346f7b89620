/*
 * Copies the series of the playback it is given and keeps that copy. `follow` runs on every
 * `Playback::changed` and on every playlist move of the engine. It recomputes the playing episode
 * and moves the shown season to it only when that episode changes. `setSeason` rebuilds the rows,
 * and `showSeason` lets the user look at another season in between.
 */
#include "EpisodesPanelModel.h"

#include "Playback.h"

#include <QVariantMap>

namespace koru42 {

EpisodesPanelModel::EpisodesPanelModel(QObject* parent) : QObject(parent) {}

Playback* EpisodesPanelModel::playback() const {
    return playback_;
}

void EpisodesPanelModel::setPlayback(Playback* playback) {
    if (playback == playback_)
        return;
    // Cuts every connection from the old playback to this model, so its `changed` no longer calls
    // `follow`.
    if (playback_)
        disconnect(playback_, nullptr, this, nullptr);
    playback_ = playback;
    Q_EMIT playbackChanged();
    // A null playback leaves the copied series and rows as they were.
    if (!playback_)
        return;
    // The panel is made for the series that plays now; it stays with that one.
    if (const auto& series = playback_->series()) {
        seriesId_ = series->item.id;
        seriesName_ = series->item.name;
        seriesLogo_ = series->item.logoUrl.value_or(QString());
        info_ = series->info;
        Q_EMIT seriesChanged();
    }
    connect(playback_, &Playback::changed, this, &EpisodesPanelModel::follow);
    follow();
}

QString EpisodesPanelModel::seriesName() const {
    return seriesName_;
}

QString EpisodesPanelModel::seriesLogo() const {
    return seriesLogo_;
}

QVariantList EpisodesPanelModel::seasons() const {
    QVariantList out;
    for (qint64 season : info_.seasons())
        out.append(season);
    return out;
}

// The engine tells which episode plays; it exists once something played.
void EpisodesPanelModel::follow() {
    if (!playback_)
        return;
    // Connects once, when the engine first exists. `player_` is a `QPointer`, so if the engine is
    // destroyed it reads null and the next engine gets connected.
    if (!player_ && playback_->hasPlayer()) {
        player_ = playback_->player();
        connect(player_, &MpvPlayer::playlistPositionChanged, this, &EpisodesPanelModel::follow);
    }
    // Not an episode, or an episode of another series, counts as none: `current_` becomes -1.
    const bool ours = playback_->kind() == PlaybackKind::episode && playback_->series() &&
                      playback_->series()->item.id == seriesId_;
    const int index = ours ? playback_->episodeIndex() : -1;
    const int current = index >= 0 && index < info_.episodes.size() ? index : -1;
    if (current != current_) {
        current_ = current;
        Q_EMIT currentChanged();
    }
    if (info_.episodes.isEmpty())
        return;
    // No episode (the engine between two lists) leaves the season as it is.
    if (current >= 0 && current != followed_) {
        followed_ = current;
        setSeason(info_.episodes[current].season);
    } else if (episodes_.isEmpty()) {
        setSeason(info_.episodes.first().season);
    }
}

void EpisodesPanelModel::showSeason(int season) {
    if (info_.seasons().contains(season))
        setSeason(season);
}

void EpisodesPanelModel::setSeason(qint64 season) {
    // Empty rows force a rebuild even for the same season.
    if (season == season_ && !episodes_.isEmpty())
        return;
    season_ = season;
    episodes_.clear();
    // Walks forward from the season's first index and stops at the first episode of another
    // season. A negative first index lists nothing.
    for (int i = info_.firstIndexOfSeason(season); i >= 0 && i < info_.episodes.size(); ++i) {
        const Episode& episode = info_.episodes[i];
        if (episode.season != season)
            break;
        episodes_.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("number"), episode.episode},
            {QStringLiteral("title"), episode.title},
            {QStringLiteral("image"), episode.image.value_or(seriesLogo_)},
        });
    }
    Q_EMIT seasonChanged();
}

void EpisodesPanelModel::play(int index) {
    // The one that plays goes on rather than starting again.
    if (!playback_ || index < 0 || index >= info_.episodes.size() || current_ < 0 || index == current_)
        return;
    // The returned task is only held here and never awaited.
    auto jumping = playback_->jumpToEpisode(index);
    Q_UNUSED(jumping);
}

} // namespace koru42
