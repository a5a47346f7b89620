/*
 * Drives the one player engine for live channels, films and series episodes, holding what plays,
 * its title, the current error and a still image bridging channel switches. Each play method first
 * saves the progress of what played before, then resets per-media state, announces the change and
 * opens the address, turning a refused address into an error. Engine signals come back in:
 * position updates clear errors and save progress periodically, track lists get the stored
 * language preferences once per media, and engine errors show only after a grace period without
 * progress. The engine is created on first use through player(), and a generation counter ties
 * each still image to the switch that took it.
 */
#include "Playback.h"

#include "AppDatabase.h"
#include "ItemKey.h"
#include "KeepAwake.h"
#include "Languages.h"
#include "Localization.h"
#include "LogRedaction.h"
#include "MpvPlayer.h"
#include "PlayActions.h"
#include "StreamAddress.h"

#include <QCoroFuture>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace koru42 {

namespace {

const QString kAudioLangKey = QStringLiteral("audio_lang");
const QString kSubLangKey = QStringLiteral("sub_lang");
const QString kLastPlayKey = QStringLiteral("last_play");
const QString kOff = QStringLiteral("off");

// A non-negative remainder, so that stepping back from the first entry lands on the last.
int wrapIndex(int index, int count) {
    // Example: index 5 with count 5 gives 0, and -1 gives 4; callers make sure count is above one.
    return ((index % count) + count) % count;
}

double toSeconds(std::chrono::milliseconds d) {
    return double(d.count()) / 1000.0;
}

} // namespace

Playback::Playback(AppDatabase* database, EpisodeSource* episodes, EngineOptions engineOptions,
                   QObject* parent)
    : QObject(parent), database_(database), episodes_(episodes), engineOptions_(std::move(engineOptions)),
      keepAwake_(createKeepAwake()) {
    // One-shot; a later engine error restarts the wait from that error.
    errorTimer_.setSingleShot(true);
    // A coarse timer may fire early; the grace is a promise to the user.
    errorTimer_.setTimerType(Qt::PreciseTimer);
    connect(&errorTimer_, &QTimer::timeout, this, [this] {
        // Shown only while something is chosen and the position has not moved since the error; any
        // progress after it means the engine recovered.
        if (!kind_ || lastPositionChange_ > errorTime_)
            return;
        const bool live = kind_ == PlaybackKind::live;
        setError(live ? koru42::tr(QStringLiteral("Sender gerade nicht erreichbar."))
                      : koru42::tr(QStringLiteral("Video konnte nicht geladen werden.")));
    });
}

Playback::~Playback() = default;

MpvPlayer* Playback::player() {
    // Created lazily, so no engine exists until playback or a track choice needs one.
    if (!player_)
        createPlayer();
    return player_;
}

void Playback::announceChange() {
    // Kind and title signals fire only when the value differs from the last announced one; changed
    // fires on every call.
    if (kind_ != announcedKind_) {
        announcedKind_ = kind_;
        Q_EMIT kindChanged();
    }
    if (title_ != announcedTitle_) {
        announcedTitle_ = title_;
        Q_EMIT titleChanged();
    }
    Q_EMIT changed();
}

void Playback::createPlayer() {
    // Parented to this object, so the engine is deleted along with it.
    player_ = new MpvPlayer(engineOptions_, this);
    connect(player_, &MpvPlayer::playlistPositionChanged, this, &Playback::onPlaylistChanged);
    connect(player_, &MpvPlayer::positionChanged, this, &Playback::onPosition);
    connect(player_, &MpvPlayer::tracksChanged, this, &Playback::applyPreferredTracks);
    connect(player_, &MpvPlayer::errorOccurred, this, &Playback::onError);
    connect(player_, &MpvPlayer::pausedChanged, this, &Playback::updateKeepAwake);
}

QString Playback::kindName() const {
    if (!kind_)
        return {};
    switch (*kind_) {
    case PlaybackKind::live:
        return QStringLiteral("live");
    case PlaybackKind::movie:
        return QStringLiteral("movie");
    case PlaybackKind::episode:
        return QStringLiteral("episode");
    }
    return {};
}

QUrl Playback::bridgeFrameSource() const {
    if (!bridgeFrame_)
        return {};
    // Views get the still image as an inline data URL of its JPEG bytes, so no file is written.
    return QUrl(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bridgeFrame_->toBase64()));
}

int Playback::episodeIndex() const {
    return player_ ? player_->playlistPosition() : -1;
}

void Playback::setBridgeFrame(std::optional<QByteArray> frame) {
    if (frame == bridgeFrame_)
        return;
    bridgeFrame_ = std::move(frame);
    Q_EMIT bridgeFrameChanged();
}

void Playback::setError(std::optional<QString> text) {
    if (text == error_)
        return;
    error_ = std::move(text);
    Q_EMIT errorChanged();
}

void Playback::beginMedia() {
    // Used by films and episodes: drops the previous media's still image, pending error and
    // applied-tracks flag.
    clearBridge();
    errorTimer_.stop();
    setError(std::nullopt);
    tracksApplied_ = false;
}

void Playback::clearBridge() {
    // The new generation makes any release still pending from an earlier switch leave the image
    // alone.
    ++bridgeGeneration_;
    setBridgeFrame(std::nullopt);
}

void Playback::updateKeepAwake() {
    // The device stays awake only while something is chosen, an engine exists and it is not
    // paused.
    keepAwake_->setActive(kind_.has_value() && player_ && !player_->paused());
}

QCoro::Task<void> Playback::playLive(MediaItem item, LiveContext context) {
    auto saving = saveProgress();
    co_await saving;
    setError(std::nullopt);
    tracksApplied_ = false;
    item_ = item;
    title_ = item.name;
    live_ = context;
    series_.reset();
    // Checked before kind_ changes: only a switch from one live channel to another keeps the old
    // picture as a still.
    const bool wasLive = kind_ == PlaybackKind::live && player_;
    kind_ = PlaybackKind::live;
    announceChange();
    updateKeepAwake();
    rememberLast(item, context.favorites);
    // Captured before the new address opens, while the engine still shows the old channel.
    if (wasLive) {
        auto holding = holdLastFrame();
        co_await holding;
    }
    // The token and the file serial from before opening let the release tell this switch and its
    // new file apart from earlier ones.
    const int token = ++bridgeGeneration_;
    const int fileSerial = player()->fileSerial();
    QFuture<int> opening = player()->open(item.streamUrl, std::nullopt);
    const int opened = co_await opening;
    // A refused address shows an error; otherwise the still image stays until the new channel
    // plays.
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(item.streamUrl);
    else
        releaseBridgeOnFirstFrame(token, fileSerial);
}

QCoro::Task<void> Playback::holdLastFrame() {
    // An image still held from a previous switch is kept instead of taking another shot.
    if (bridgeFrame_)
        co_return;
    QFuture<QByteArray> shot = player()->screenshotJpeg(int(kScreenshotLimit.count()));
    const QByteArray jpeg = co_await shot;
    // An empty result leaves no still image, and the release after opening then does nothing.
    if (!jpeg.isEmpty())
        setBridgeFrame(jpeg);
}

void Playback::releaseBridgeOnFirstFrame(int token, int fileSerial) {
    // Without a still image there is no release to schedule.
    if (!bridgeFrame_)
        return;
    // Whichever comes first, a frame well past the start or the limit, ends both.
    auto* limit = new QTimer(this);
    limit->setSingleShot(true);
    // The connection handle is shared so the release lambda, copied into both connections, can cut
    // the position listener whichever side fires first.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto release = [this, token, limit, connection] {
        QObject::disconnect(*connection);
        limit->stop();
        limit->deleteLater();
        // A newer switch owns the still image now.
        if (bridgeGeneration_ == token)
            setBridgeFrame(std::nullopt);
    };
    // Positions of the channel before may still arrive; only those of the new file count.
    *connection =
        connect(player_, &MpvPlayer::positionChanged, this, [this, release, fileSerial](double seconds) {
            // Past 80 ms and on a newer file serial than before opening: the new channel is
            // playing, not a late event of the old one.
            if (seconds > 0.080 && player_->fileSerial() > fileSerial)
                release();
        });
    connect(limit, &QTimer::timeout, this, release);
    // Bounds how long the still image can stay if the new channel never gets that far.
    limit->start(kBridgeLimit);
}

QCoro::Task<void> Playback::playMovie(MediaItem item, std::chrono::milliseconds start) {
    auto saving = saveProgress();
    co_await saving;
    // Unlike a live switch, a film resets all per-media state, including the still image.
    beginMedia();
    kind_ = PlaybackKind::movie;
    item_ = item;
    title_ = item.name;
    live_.reset();
    series_.reset();
    announceChange();
    updateKeepAwake();
    rememberLast(item);
    // The start position goes to the engine in seconds along with the address.
    QFuture<int> opening = player()->open(item.streamUrl, toSeconds(start));
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(item.streamUrl);
}

QCoro::Task<void> Playback::playEpisodes(MediaItem series, SeriesInfo info, int index,
                                         std::chrono::milliseconds start) {
    auto saving = saveProgress();
    co_await saving;
    beginMedia();
    kind_ = PlaybackKind::episode;
    item_ = series;
    live_.reset();
    series_ = SeriesPlayback{series, info};
    // Set after series_, since episodeTitle reads the series from it.
    title_ = episodeTitle(index);
    announceChange();
    updateKeepAwake();
    rememberLast(series);
    QList<PlaylistEntry> entries;
    // The whole series becomes one engine playlist so later episodes follow on their own; only the
    // chosen entry carries a start position.
    for (int i = 0; i < info.episodes.size(); ++i)
        entries.append(
            {info.episodes[i].url, i == index ? std::optional<double>(toSeconds(start)) : std::nullopt});
    QFuture<int> opening = player()->openPlaylist(entries, index);
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(entries.value(index).url);
}

void Playback::refuseAddress(const QString& address) {
    qDebug().noquote() << "Playback: not a network stream, not opened:" << redactAddresses(address);
    // Whatever played before stops, so the picture does not contradict the message.
    player()->stop();
    clearBridge();
    // A pending engine error is cancelled so it cannot replace the refusal message.
    errorTimer_.stop();
    setError(
        koru42::tr(QStringLiteral("Diese Adresse wird nicht abgespielt – nur Netzwerk-Streams ({schemes}) "
                                  "sind erlaubt."),
                   {{QStringLiteral("schemes"), allowedStreamSchemes().join(QStringLiteral(", "))}}));
}

QString Playback::episodeTitle(int index) const {
    if (!series_)
        return {};
    const auto& episodes = series_->info.episodes;
    // An index outside the list falls back to the series name alone.
    if (index < 0 || index >= episodes.size())
        return series_->item.name;
    return QStringLiteral("%1 · S%2 E%3")
        .arg(series_->item.name)
        .arg(episodes[index].season)
        .arg(episodes[index].episode);
}

void Playback::onPlaylistChanged(int index) {
    // -1 (nothing selected) shows up while a new list is built; it names no episode.
    if (kind_ != PlaybackKind::episode || !series_ || index < 0)
        return;
    const QString next = episodeTitle(index);
    // The same index reported again announces nothing and keeps the applied tracks.
    if (next == title_)
        return;
    title_ = next;
    // The next episode gets the preferred tracks again.
    tracksApplied_ = false;
    announceChange();
}

void Playback::onPosition(double seconds) {
    // Leaving a file is no sign of playback going on.
    if (!player_->hasPosition())
        return;
    // Only a moving position counts as progress: it stamps the time the error timer compares with
    // and clears a shown error.
    if (seconds != lastPosition_) {
        lastPosition_ = seconds;
        lastPositionChange_ = Clock::now();
        if (error_)
            setError(std::nullopt);
    }
    // Live streams are never saved; films and episodes write at most once per kSaveInterval since
    // the last save.
    if ((kind_ == PlaybackKind::movie || kind_ == PlaybackKind::episode) &&
        Clock::now() - lastSaveTime_ >= kSaveInterval) {
        // Not awaited: a position event only starts the write.
        [](Playback* self) -> QCoro::Task<void> {
            // Failures are caught inside, since no caller awaits this task to see them.
            try {
                auto saving = self->saveProgress();
                co_await saving;
            } catch (const std::exception& e) {
                qWarning().noquote() << "Playback: progress not saved:"
                                     << redactAddresses(QString::fromUtf8(e.what()));
            }
        }(this);
    }
}

QCoro::Task<void> Playback::saveProgress() {
    // Nothing to save without an item, engine or kind, and live streams keep no position.
    if (!item_ || !player_ || !kind_ || kind_ == PlaybackKind::live)
        co_return;
    const double position = player_->position();
    const double duration = player_->duration();
    // Nothing has played yet; lastSaveTime_ stays unchanged, so the next position event tries
    // again.
    if (position <= 0)
        co_return;
    lastSaveTime_ = Clock::now();
    // Episodes are keyed by their series item, so one history entry holds the position together
    // with the episode index.
    const QString key = favoriteKey(*item_);
    const auto positionMs = qint64(position * 1000.0);
    // Example: 1234.5678 s becomes 1234567 ms; a duration under a microsecond is stored as
    // unknown.
    const std::optional<qint64> durationMs =
        duration < 1e-6 ? std::nullopt : std::optional<qint64>(qint64(duration * 1000.0));
    const std::optional<qint64> episode =
        kind_ == PlaybackKind::episode ? std::optional<qint64>(player_->playlistPosition()) : std::nullopt;
    auto saving = database_->userLists().saveProgress(key, positionMs, durationMs, episode);
    co_await saving;
}

void Playback::onError(const QString& text) {
    // With nothing chosen, as after stop, engine errors are ignored.
    if (!kind_)
        return;
    // mpv quotes the address that failed, Xtream account included.
    qDebug().noquote() << "Playback: engine error:" << redactAddresses(text);
    errorTime_ = Clock::now();
    // Not shown yet: the timer waits errorGrace_, and any position change after errorTime_ keeps
    // the message away.
    errorTimer_.start(errorGrace_);
}

void Playback::applyPreferredTracks(const QList<MediaTrack>& tracks) {
    // Once per media: beginMedia, playLive and each new playlist episode clear the flag.
    if (tracksApplied_ || !kind_)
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
    // Set before matching, so a preference without a matching track still stops later track lists
    // of this media from overriding manual choices.
    tracksApplied_ = true;
    if (audioLang_) {
        for (const MediaTrack& t : audio) {
            // The first track whose normalized language equals the stored one wins; with none, the
            // engine's own choice stays.
            if (normalizeLanguage(t.language) == audioLang_) {
                player_->setAudioTrack(t.id);
                break;
            }
        }
    }
    // "off" switches subtitles off instead of looking for a language.
    if (subLang_ == kOff) {
        player_->setSubtitleTrack(QStringLiteral("no"));
    } else if (subLang_) {
        for (const MediaTrack& t : subtitles) {
            if (normalizeLanguage(t.language) == subLang_) {
                player_->setSubtitleTrack(t.id);
                break;
            }
        }
    }
}

QCoro::Task<void> Playback::chooseAudio(MediaTrack track) {
    // The track switches at once; only a recognizable language is remembered, in memory and in the
    // settings.
    player()->setAudioTrack(track.id);
    const auto lang = normalizeLanguage(track.language);
    if (!lang)
        co_return;
    audioLang_ = lang;
    auto writing = database_->writeSetting(kAudioLangKey, *lang);
    co_await writing;
}

QCoro::Task<void> Playback::chooseSubtitle(MediaTrack track) {
    player()->setSubtitleTrack(track.id);
    // Picking the "no" track stores "off", so later media start with subtitles off too.
    const auto lang =
        track.id == QLatin1String("no") ? std::optional<QString>(kOff) : normalizeLanguage(track.language);
    if (!lang)
        co_return;
    subLang_ = lang;
    auto writing = database_->writeSetting(kSubLangKey, *lang);
    co_await writing;
}

QCoro::Task<void> Playback::switchChannel(int delta) {
    if (kind_ != PlaybackKind::live || !live_)
        co_return;
    const LiveContext context = *live_;
    if (context.favorites) {
        auto reading = database_->userLists().favoriteItems(MediaKind::live);
        // Read again so additions or removals since the context was built are counted.
        const QList<MediaItem> favorites = co_await reading;
        if (favorites.size() <= 1)
            co_return;
        const int count = int(favorites.size());
        const int index = wrapIndex(context.index + delta, count);
        // Favorites carry no category; the sort is kept from the old context.
        const LiveContext next{std::nullopt, context.sort, index, count, true};
        auto playing = playLive(favorites[index], next);
        co_await playing;
        co_return;
    }
    if (context.count <= 1)
        co_return;
    const int index = wrapIndex(context.index + delta, context.count);
    // One row at that place of the very list the user saw, not the whole list.
    auto fetching =
        database_->catalog().itemsPage(MediaKind::live, index, 1, context.categoryId, context.sort);
    const QList<MediaItem> rows = co_await fetching;
    if (rows.isEmpty())
        co_return;
    auto playing = playLive(rows.first(), context.at(index));
    co_await playing;
}

QCoro::Task<bool> Playback::playChannelNumber(int number) {
    if (kind_ != PlaybackKind::live || !live_)
        co_return false;
    const LiveContext context = *live_;
    // For favorites the current list size replaces the stored count, which may be out of date.
    int total = context.count;
    if (context.favorites) {
        auto reading = database_->userLists().favoriteItems(MediaKind::live);
        const QList<MediaItem> favorites = co_await reading;
        total = int(favorites.size());
    }
    // Numbers count from 1, so number 3 is index 2.
    if (number < 1 || number > total)
        co_return false;
    if (number != context.index + 1) {
        // Example: at index 4, number 2 gives delta 2 - 4 - 1 = -3, stepping back to index 1.
        auto switching = switchChannel(number - context.index - 1);
        co_await switching;
    }
    co_return true;
}

QCoro::Task<void> Playback::seekRelative(std::chrono::milliseconds delta) {
    if (kind_ == PlaybackKind::live || !player_)
        co_return;
    // Kept within the start and, when the length is known, the end: at 50 s, a step of -60 s seeks
    // to 0.
    double target = std::max(0.0, player_->position() + toSeconds(delta));
    const double duration = player_->duration();
    if (duration > 0 && target > duration)
        target = duration;
    QFuture<int> seeking = player_->seek(target);
    co_await seeking;
}

QCoro::Task<void> Playback::jumpToEpisode(int index) {
    if (kind_ != PlaybackKind::episode)
        co_return;
    // Saved before the jump, while the playlist position still names the episode being left.
    auto saving = saveProgress();
    co_await saving;
    QFuture<int> jumping = player()->jump(index);
    co_await jumping;
}

QCoro::Task<void> Playback::stop() {
    // Saved first, while the engine still holds the position.
    auto saving = saveProgress();
    co_await saving;
    // Cleared before the engine stops, so engine errors and track lists arriving meanwhile find no
    // kind and are ignored.
    clearBridge();
    kind_.reset();
    item_.reset();
    live_.reset();
    series_.reset();
    announceChange();
    updateKeepAwake();
    if (player_) {
        QFuture<int> stopping = player_->stop();
        co_await stopping;
    }
}

void Playback::rememberLast(const MediaItem& item, bool favorites) {
    // QJsonObject orders members by name; the stored text keeps "key" before "fav".
    const QByteArray quotedKey =
        QJsonDocument(QJsonArray{favoriteKey(item)}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
    const QString json = QStringLiteral("{\"key\":") + QString::fromUtf8(quotedKey) +
                         QStringLiteral(",\"fav\":") +
                         (favorites ? QStringLiteral("true") : QStringLiteral("false")) + QLatin1Char('}');
    // Not awaited: remembering must not hold up the start.
    [](AppDatabase* db, QString text) -> QCoro::Task<void> {
        try {
            auto writing = db->writeSetting(kLastPlayKey, text);
            co_await writing;
        } catch (const std::exception& e) {
            qWarning() << "Playback: last title not remembered:" << e.what();
        }
    }(database_, json);
}

QCoro::Task<void> Playback::loadPreferences() {
    // A setting that is absent leaves that preference empty, and no track is then chosen for it.
    auto readingAudio = database_->readSetting(kAudioLangKey);
    audioLang_ = co_await readingAudio;
    auto readingSub = database_->readSetting(kSubLangKey);
    subLang_ = co_await readingSub;
}

QCoro::Task<void> Playback::resumeLast() {
    auto reading = database_->readSetting(kLastPlayKey);
    const std::optional<QString> stored = co_await reading;
    // Each step below gives up quietly: no stored value, JSON that is not an object, or a key that
    // is not a string.
    if (!stored)
        co_return;
    const QJsonDocument document = QJsonDocument::fromJson(stored->toUtf8());
    if (!document.isObject())
        co_return;
    const QJsonObject last = document.object();
    if (!last.value(QStringLiteral("key")).isString())
        co_return;
    const QString key = last.value(QStringLiteral("key")).toString();
    // A missing or non-boolean "fav" counts as false.
    const bool favorites = last.value(QStringLiteral("fav")).toBool(false);

    auto finding = database_->catalog().itemByKey(key);
    const std::optional<MediaItem> item = co_await finding;
    // Gives up if the item left the catalog, or if something started playing while the lookups
    // ran.
    if (!item || (player_ && kind_))
        co_return;
    auto readingHistory = database_->userLists().historyFor(key);
    const std::optional<HistoryEntry> history = co_await readingHistory;
    // Taken without asking; a position not worth resuming starts at zero.
    const std::chrono::milliseconds start = resumablePosition(history).value_or(std::chrono::milliseconds(0));

    switch (item->kind) {
    case MediaKind::live: {
        std::optional<LiveContext> context;
        // A channel last played from favorites is placed there if still present; otherwise it
        // falls back to its provider category.
        if (favorites) {
            auto readingFavorites = database_->userLists().favoriteItems(MediaKind::live);
            const QList<MediaItem> list = co_await readingFavorites;
            for (int p = 0; p < list.size(); ++p) {
                if (favoriteKey(list[p]) == key) {
                    context = LiveContext{std::nullopt, SortMode::Provider, p, int(list.size()), true};
                    break;
                }
            }
        }
        if (!context) {
            auto locating = database_->catalog().providerIndexOf(*item);
            const int index = co_await locating;
            auto counting = database_->catalog().countItems(MediaKind::live, item->categoryId);
            const int count = co_await counting;
            context = LiveContext{item->categoryId, SortMode::Provider, index, count, false};
        }
        auto playing = playLive(*item, *context);
        co_await playing;
        break;
    }
    case MediaKind::movie:
        // A film without an address is skipped.
        if (!item->streamUrl.isEmpty()) {
            auto playing = playMovie(*item, start);
            co_await playing;
        }
        break;
    case MediaKind::series: {
        if (!item->streamUrl.isEmpty()) {
            auto playing = playMovie(*item, start);
            co_await playing;
            break;
        }
        SeriesInfo info;
        try {
            auto fetching = episodes_->fetchSeriesInfo(*item);
            info = co_await fetching;
        } catch (const SeriesInfoException&) {
            co_return;
        }
        const qint64 remembered = history && history->episodeIndex ? *history->episodeIndex : 0;
        // Same clamp as for a picked series: a remembered index past a shrunken list lands on the
        // last episode.
        const int index = int(std::clamp<qint64>(remembered, 0, info.episodes.size() - 1));
        auto playing = playEpisodes(*item, info, index, start);
        co_await playing;
        break;
    }
    }
}

} // namespace koru42
