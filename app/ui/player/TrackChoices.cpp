/*
 * Builds the audio and subtitle rows for the tracks sheet from the engine's track list and
 * selection, and rebuilds them when either changes. Choices go back to the playback as whole
 * tracks, found again by id in the engine's current list. setPlayback binds to an engine only if
 * the playback already has one. With no engine, both lists are empty.
 */
#include "TrackChoices.h"

#include "Languages.h"
#include "MpvPlayer.h"
#include "Playback.h"

namespace koru42 {

namespace {

// Tracks that are not real are skipped. Numbers come from the rows kept, so a skipped track leaves
// no gap: the third kept track is numbered 3.
QVariantList realTracks(const QList<MediaTrack>& tracks, const QString& type, const QString& selected) {
    QVariantList rows;
    for (const MediaTrack& track : tracksOfType(tracks, type)) {
        if (!track.isReal())
            continue;
        rows.append(QVariantMap{
            {QStringLiteral("id"), track.id},
            {QStringLiteral("label"), trackLabel(track.language, track.title, int(rows.size()) + 1)},
            {QStringLiteral("selected"), track.id == selected},
        });
    }
    return rows;
}

// Returns nullopt when no track of that type has the id, and the choice is then dropped.
std::optional<MediaTrack> findTrack(const QList<MediaTrack>& tracks, const QString& type, const QString& id) {
    for (const MediaTrack& track : tracks)
        if (track.type == type && track.id == id)
            return track;
    return std::nullopt;
}

} // namespace

TrackChoices::TrackChoices(QObject* parent) : QObject(parent) {}

void TrackChoices::setPlayback(Playback* playback) {
    if (playback_ == playback)
        return;
    // The old engine's signals must stop calling rebuild before a new engine is bound.
    if (player_)
        disconnect(player_, nullptr, this, nullptr);
    playback_ = playback;
    // Only a playback that plays has an engine; asking for one otherwise would start it.
    player_ = playback && playback->hasPlayer() ? playback->player() : nullptr;
    if (player_) {
        connect(player_, &MpvPlayer::tracksChanged, this, &TrackChoices::rebuild);
        connect(player_, &MpvPlayer::selectedTracksChanged, this, &TrackChoices::rebuild);
    }
    Q_EMIT playbackChanged();
    // Rebuilding at once makes the lists match the new playback, and they are empty when there is
    // no engine.
    rebuild();
}

void TrackChoices::rebuild() {
    const QList<MediaTrack> tracks = player_ ? player_->tracks() : QList<MediaTrack>{};
    const QString audio = player_ ? player_->selectedAudio() : QString();
    const QString subtitle = player_ ? player_->selectedSubtitle() : QString();
    audio_ = realTracks(tracks, QStringLiteral("audio"), audio);
    subtitles_ = realTracks(tracks, QStringLiteral("sub"), subtitle);
    // The engine reports "no" as the subtitle selection when subtitles are off.
    subtitlesOff_ = subtitle == QLatin1String("no");
    Q_EMIT changed();
}

void TrackChoices::chooseAudio(const QString& id) {
    if (!playback_ || !player_)
        return;
    // Ignored when the id is no longer among the engine's tracks, for example from a list that is
    // out of date.
    if (auto track = findTrack(player_->tracks(), QStringLiteral("audio"), id))
        playback_->chooseAudio(*track);
}

void TrackChoices::chooseSubtitle(const QString& id) {
    if (!playback_ || !player_)
        return;
    if (auto track = findTrack(player_->tracks(), QStringLiteral("sub"), id))
        playback_->chooseSubtitle(*track);
}

} // namespace koru42
