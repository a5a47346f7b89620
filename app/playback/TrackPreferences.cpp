/*
 * Keeps the preferred audio and subtitle languages, read from the settings store by load and
 * written back by the choose methods. apply picks the first real track in each preferred language,
 * once per media; startMedia clears the flag for the next one.
 */
#include "TrackPreferences.h"

#include "Languages.h"
#include "MpvPlayer.h"
#include "Store.h"

namespace koru42 {

namespace {

const QString kAudioKey = QStringLiteral("audio_lang");
const QString kSubtitleKey = QStringLiteral("sub_lang");
const QString kOff = QStringLiteral("off");

// The first track in the given language, if any.
const MediaTrack* trackIn(const QList<MediaTrack>& tracks, const QString& language) {
    for (const MediaTrack& t : tracks) {
        // Track languages are normalized before comparing, matching the normalized form the choose
        // methods store.
        if (normalizeLanguage(t.language) == language)
            return &t;
    }
    return nullptr;
}

} // namespace

QCoro::Task<void> TrackPreferences::load() {
    auto readingAudio = database_.readSetting(kAudioKey);
    audio_ = co_await readingAudio;
    auto readingSubtitles = database_.readSetting(kSubtitleKey);
    subtitles_ = co_await readingSubtitles;
}

void TrackPreferences::apply(MpvPlayer& player, const QList<MediaTrack>& tracks) {
    if (applied_)
        return;
    QList<MediaTrack> audio, subtitles;
    for (const MediaTrack& t : tracks) {
        if (!t.isReal())
            continue;
        if (t.type == QLatin1String("audio"))
            audio.append(t);
        else if (t.type == QLatin1String("sub"))
            subtitles.append(t);
    }
    // Before the media is read there are no real tracks; the preference waits for them.
    if (audio.isEmpty() && subtitles.isEmpty())
        return;
    // Set before matching, so even without a matching track, later track lists for this media
    // leave the user's manual choices alone.
    applied_ = true;
    if (audio_) {
        if (const MediaTrack* t = trackIn(audio, *audio_))
            player.setAudioTrack(t->id);
    }
    // The stored "off" switches subtitles off instead of looking for a track in some language.
    if (subtitles_ == kOff) {
        player.setSubtitleTrack(QStringLiteral("no"));
    } else if (subtitles_) {
        if (const MediaTrack* t = trackIn(subtitles, *subtitles_))
            player.setSubtitleTrack(t->id);
    }
}

QCoro::Task<void> TrackPreferences::chooseAudio(MpvPlayer& player, MediaTrack track) {
    player.setAudioTrack(track.id);
    const auto language = normalizeLanguage(track.language);
    // A track without a recognizable language is still switched to, but not remembered.
    if (!language)
        co_return;
    audio_ = language;
    auto writing = database_.writeSetting(kAudioKey, *language);
    co_await writing;
}

QCoro::Task<void> TrackPreferences::chooseSubtitle(MpvPlayer& player, MediaTrack track) {
    player.setSubtitleTrack(track.id);
    // Picking the "no" track records "off", so later media start without subtitles as well.
    const auto language =
        track.id == QLatin1String("no") ? std::optional<QString>(kOff) : normalizeLanguage(track.language);
    if (!language)
        co_return;
    subtitles_ = language;
    auto writing = database_.writeSetting(kSubtitleKey, *language);
    co_await writing;
}

} // namespace koru42
