/*
 * Holds what plays and drives one engine, created on first use. Each start first saves the
 * outgoing title's position, then `begin` records the new state, raises `playSerial_` and
 * remembers it as the last play; only then is the address opened. An address the engine refuses
 * stops everything and shows a message. Engine signals flow back: position events clear errors and
 * save progress now and then, playlist moves rename the episode, and the end of a catch-up moves
 * on to the next programme or to live. Steps that wait compare `playSerial_` so a newer start wins
 * over them.
 */
#include "Playback.h"

#include "ItemKey.h"
#include "ItemSource.h"
#include "KeepAwake.h"
#include "LastPlay.h"
#include "Localization.h"
#include "LogRedaction.h"
#include "MpvPlayer.h"
#include "PlaybackLog.h"
#include "Store.h"
#include "StreamAddress.h"

#include <QCoroFuture>
#include <QDebug>

namespace koru42 {

namespace {

// The engine takes fractional seconds, so 1500 ms becomes 1.5.
double toSeconds(std::chrono::milliseconds d) {
    return double(d.count()) / 1000.0;
}

} // namespace

// `progress_` and `tracks_` are bound to `*database` here, so `database` must not be null; the
// engine itself is not created yet.
Playback::Playback(Store* database, EpisodeSource* episodes, CatchupSource* catchup,
                   EngineOptions engineOptions, QObject* parent)
    : QObject(parent), database_(database), episodes_(episodes), catchupSource_(catchup),
      engineOptions_(std::move(engineOptions)), progress_(*database), tracks_(*database),
      keepAwake_(createKeepAwake()) {
    connect(&bridge_, &BridgeFrame::changed, this, &Playback::bridgeFrameChanged);
    connect(&levels_, &PlaybackLevels::volumeChanged, this, &Playback::applyVolume);
    // Engine errors reach the user only when the grace expires; by then playback may have stopped,
    // which clears `kind_`, and then nothing is shown.
    connect(&errorGrace_, &ErrorGrace::expired, this, [this] {
        if (!kind_)
            return;
        setError(kind_ == PlaybackKind::live
                     ? koru42::tr(QStringLiteral("Sender gerade nicht erreichbar."))
                     : koru42::tr(QStringLiteral("Video konnte nicht geladen werden.")));
    });
}

Playback::~Playback() = default;

// Anything that calls this creates the engine; `hasPlayer()` checks without doing so.
MpvPlayer* Playback::player() {
    if (!player_)
        createPlayer();
    return player_;
}

void Playback::createPlayer() {
    player_ = new MpvPlayer(engineOptions_, this);
    connect(player_, &MpvPlayer::playlistPositionChanged, this, &Playback::onPlaylistChanged);
    connect(player_, &MpvPlayer::positionChanged, this, &Playback::onPosition);
    // Tracks reported after a stop are ignored, so the preferences are applied only to a title
    // that is playing.
    connect(player_, &MpvPlayer::tracksChanged, this, [this](const QList<MediaTrack>& tracks) {
        if (kind_)
            tracks_.apply(*player_, tracks);
    });
    connect(player_, &MpvPlayer::errorOccurred, this, [this](const QString& text) {
        if (!kind_)
            return;
        // mpv quotes the address that failed, Xtream account included.
        qCDebug(lcPlayback).noquote() << "Playback: engine error:" << redactAddresses(text);
        // Does not show the error yet: the grace decides, and progress made later can take the
        // error back (see `onPosition`).
        errorGrace_.engineFailed();
    });
    connect(player_, &MpvPlayer::pausedChanged, this, &Playback::updateKeepAwake);
    // Only a catch-up goes on by itself; films and episode lists just end.
    connect(player_, &MpvPlayer::endReached, this, [this] {
        if (kind_ != PlaybackKind::catchup)
            return;
        // Not awaited: the end only starts the step to what follows.
        [](Playback* self) -> QCoro::Task<void> {
            // The coroutine runs detached, so its exceptions are caught and logged here instead of
            // being lost.
            try {
                auto continuing = self->continueAfterCatchup();
                co_await continuing;
            } catch (const std::exception& e) {
                qCWarning(lcPlayback).noquote() << "Playback: no programme after the catch-up:"
                                                << redactAddresses(QString::fromUtf8(e.what()));
            }
        }(this);
    });
    // The engine starts at full volume; a level set before it existed is given to it.
    if (levels_.volume() < 1.0)
        applyVolume();
}

void Playback::applyVolume() {
    if (player_)
        player_->setVolume(levels_.volume() * 100);
}

// `announcedKind_` and `announcedTitle_` keep the last values signalled, so `kindChanged` and
// `titleChanged` fire only on a real change, while `changed` fires every time.
void Playback::announceChange() {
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

QVariant Playback::currentItem() const {
    // Null unless both an item and a kind are set, which after `stop()` neither is.
    return item_ && kind_ ? QVariant(ItemSource::toVariantMap(*item_)) : QVariant();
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
    case PlaybackKind::catchup:
        return QStringLiteral("catchup");
    }
    return {};
}

bool Playback::canRestart() const {
    // A missing day count counts as 1, so a channel with an archive mode but no day count can
    // restart; an explicit 0 cannot.
    return kind_ == PlaybackKind::live && item_ && item_->catchupMode && item_->catchupDays.value_or(1) > 0;
}

QVariantMap Playback::programmeMap() const {
    if (kind_ != PlaybackKind::catchup || !catchupPlay_)
        return {};
    const CatchupProgramme& p = catchupPlay_->programme;
    return {{QStringLiteral("title"), p.title},
            {QStringLiteral("description"), p.description.value_or(QString())},
            {QStringLiteral("channel"), catchupPlay_->channel.name},
            {QStringLiteral("start"), QDateTime::fromSecsSinceEpoch(p.start)},
            {QStringLiteral("stop"), QDateTime::fromSecsSinceEpoch(p.stop)}};
}

int Playback::episodeIndex() const {
    return player_ ? player_->playlistPosition() : -1;
}

// Comparing optionals makes "no error" equal to "no error", so repeated clears send no signal.
void Playback::setError(std::optional<QString> text) {
    if (text == error_)
        return;
    error_ = std::move(text);
    Q_EMIT errorChanged();
}

void Playback::clearError() {
    // Cancelling the grace first keeps a failure of the previous media from showing up after the
    // new one has started.
    errorGrace_.cancel();
    setError(std::nullopt);
}

void Playback::begin(PlaybackKind kind, const MediaItem& item, QString title, std::optional<LiveContext> live,
                     std::optional<SeriesPlayback> series, std::optional<CatchupPlay> catchup) {
    // The serial goes up before anything else changes, so a step that was waiting on the old media
    // sees the new one as soon as it resumes.
    ++playSerial_;
    clearError();
    tracks_.startMedia();
    kind_ = kind;
    item_ = item;
    title_ = std::move(title);
    live_ = std::move(live);
    series_ = std::move(series);
    catchupPlay_ = std::move(catchup);
    announceChange();
    updateKeepAwake();
    // The favourites flag comes from the list being zapped, so `resumeLast` can return into the
    // favourites.
    rememberLastPlay(*database_, item, live_ && live_->favorites);
}

void Playback::updateKeepAwake() {
    keepAwake_->setActive(kind_.has_value() && player_ && !player_->paused());
}

QCoro::Task<void> Playback::playLive(MediaItem item, LiveContext context) {
    auto saving = saveProgress();
    co_await saving;
    // Read before `begin` overwrites `kind_`: only a live-to-live zap keeps the last frame as a
    // bridge.
    const bool wasLive = kind_ == PlaybackKind::live && player_;
    begin(PlaybackKind::live, item, item.name, context, std::nullopt);
    if (wasLive) {
        auto holding = bridge_.hold(*player());
        co_await holding;
    }
    // The generation and the file serial are taken before `open`, so the bridge is released by the
    // first frame of this file and not by a late frame of the one before.
    const int generation = bridge_.claim();
    const int fileSerial = player()->fileSerial();
    QFuture<int> opening = player()->open(item.streamUrl, std::nullopt);
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(item.streamUrl);
    else
        bridge_.releaseOnFirstFrame(*player_, generation, fileSerial);
}

QCoro::Task<void> Playback::playMovie(MediaItem item, std::chrono::milliseconds start) {
    auto saving = saveProgress();
    co_await saving;
    bridge_.clear();
    begin(PlaybackKind::movie, item, item.name, std::nullopt, std::nullopt);
    // The resume position goes to `open` with the address, so the film starts there without a
    // separate seek.
    QFuture<int> opening = player()->open(item.streamUrl, toSeconds(start));
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(item.streamUrl);
}

QCoro::Task<void> Playback::playEpisodes(MediaItem series, SeriesInfo info, int index,
                                         std::chrono::milliseconds start) {
    auto saving = saveProgress();
    co_await saving;
    bridge_.clear();
    const QString title = index >= 0 && index < info.episodes.size()
                              ? episodeTitle(series.name, info.episodes[index])
                              : series.name;
    QList<PlaylistEntry> entries;
    for (int i = 0; i < info.episodes.size(); ++i)
        entries.append(
            {info.episodes[i].url, i == index ? std::optional<double>(toSeconds(start)) : std::nullopt});
    begin(PlaybackKind::episode, series, title, std::nullopt, SeriesPlayback{series, std::move(info)});
    QFuture<int> opening = player()->openPlaylist(entries, index);
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(entries.value(index).url);
}

QCoro::Task<bool> Playback::playCatchup(MediaItem channel, CatchupProgramme programme,
                                        std::chrono::milliseconds start, std::optional<LiveContext> live) {
    // Every early `false` here comes before the progress is saved and before `begin`, so a
    // programme missing from the archive leaves the current playback untouched.
    if (!catchupSource_ || channel.kind != MediaKind::live)
        co_return false;
    auto asking = catchupSource_->catchupAddress(channel, programme, now());
    const std::optional<QString> address = co_await asking;
    if (!address)
        co_return false;
    auto saving = saveProgress();
    co_await saving;
    bridge_.clear();
    const QString title = catchupTitle(channel, programme);
    begin(PlaybackKind::catchup, channel, title, std::nullopt, std::nullopt,
          CatchupPlay{channel, std::move(programme), std::move(live)});
    QFuture<int> opening = player()->open(*address, toSeconds(start));
    const int opened = co_await opening;
    if (opened == MpvPlayer::kAddressRefused)
        refuseAddress(*address);
    co_return true;
}

QCoro::Task<bool> Playback::restartProgramme() {
    if (!canRestart() || !catchupSource_)
        co_return false;
    // Copied before the await, because a zap during the lookup replaces `item_` and `live_`.
    const MediaItem channel = *item_;
    const std::optional<LiveContext> live = live_;
    const int serial = playSerial_;
    auto finding = runningProgramme(*database_, *catchupSource_, channel, now());
    const std::optional<CatchupProgramme> running = co_await finding;
    // A zap while the programme was looked up wins.
    if (!running || serial != playSerial_)
        co_return false;
    auto playing = playCatchup(channel, *running, std::chrono::milliseconds(0), live);
    co_return co_await playing;
}

QCoro::Task<void> Playback::continueAfterCatchup() {
    if (kind_ != PlaybackKind::catchup || !catchupPlay_ || !catchupSource_)
        co_return;
    // Copied because the `playCatchup` below replaces `catchupPlay_`.
    const CatchupPlay played = *catchupPlay_;
    const int serial = playSerial_;
    // A programme still running ended where its recording reached the present: nothing to look up.
    std::optional<CatchupProgramme> next;
    if (played.programme.stop <= now()) {
        auto finding = nextProgramme(*database_, *catchupSource_, played.channel, played.programme.start);
        next = co_await finding;
        if (serial != playSerial_)
            co_return;
    }
    // If the next programme will not start and no newer play began, the code falls through to the
    // channel live, in the list it came from or else its provider's list.
    if (const std::optional<CatchupProgramme> following = programmeAfter(played.programme, next, now())) {
        auto playing = playCatchup(played.channel, *following, std::chrono::milliseconds(0), played.live);
        const bool started = co_await playing;
        if (started || serial != playSerial_)
            co_return;
    }
    std::optional<LiveContext> live = played.live;
    if (!live) {
        auto locating = providerContextOf(*database_, played.channel);
        live = co_await locating;
        if (serial != playSerial_)
            co_return;
    }
    auto playing = playLive(played.channel, *live);
    co_await playing;
}

void Playback::refuseAddress(const QString& address) {
    qCDebug(lcPlayback).noquote() << "Playback: not a network stream, not opened:"
                                  << redactAddresses(address);
    // Whatever played before stops, so the picture does not contradict the message.
    player()->stop();
    bridge_.clear();
    // The grace is cancelled so that a later engine error about the same address cannot overwrite
    // the refusal message.
    errorGrace_.cancel();
    setError(
        koru42::tr(QStringLiteral("Diese Adresse wird nicht abgespielt – nur Netzwerk-Streams ({schemes}) "
                                  "sind erlaubt."),
                   {{QStringLiteral("schemes"), allowedStreamSchemes().join(QStringLiteral(", "))}}));
}

void Playback::onPlaylistChanged(int index) {
    // -1 (nothing selected) shows up while a new list is built; it names no episode.
    if (kind_ != PlaybackKind::episode || !series_ || index < 0)
        return;
    const auto& episodes = series_->info.episodes;
    // An index past the known episodes falls back to the series name instead of reading out of
    // range.
    const QString next =
        index < episodes.size() ? episodeTitle(series_->item.name, episodes[index]) : series_->item.name;
    if (next == title_)
        return;
    title_ = next;
    // The next episode gets the preferred tracks again.
    tracks_.startMedia();
    announceChange();
}

void Playback::onPosition(double seconds) {
    // Leaving a file is no sign of playback going on.
    if (!player_->hasPosition())
        return;
    if (errorGrace_.progressed(seconds) && error_)
        setError(std::nullopt);
    // Live is never saved, and `progress_.due()` spaces out the saves between position events.
    if (kind_ && kind_ != PlaybackKind::live && progress_.due()) {
        // Not awaited: a position event only starts the write.
        [](Playback* self) -> QCoro::Task<void> {
            try {
                auto saving = self->saveProgress();
                co_await saving;
            } catch (const std::exception& e) {
                qCWarning(lcPlayback).noquote()
                    << "Playback: progress not saved:" << redactAddresses(QString::fromUtf8(e.what()));
            }
        }(this);
    }
}

QCoro::Task<void> Playback::saveProgress() {
    if (!item_ || !player_ || !kind_ || kind_ == PlaybackKind::live)
        co_return;
    // An episode list records the playlist position as well, so a series resumes at the right
    // episode.
    const std::optional<qint64> episode =
        kind_ == PlaybackKind::episode ? std::optional<qint64>(player_->playlistPosition()) : std::nullopt;
    // A catch-up is keyed by channel and programme start, so each programme keeps its own position
    // apart from the channel's.
    const QString key = kind_ == PlaybackKind::catchup && catchupPlay_
                            ? catchupHistoryKey(catchupPlay_->channel, catchupPlay_->programme.start)
                            : favoriteKey(*item_);
    auto saving = progress_.save(key, *player_, episode);
    co_await saving;
}

QCoro::Task<void> Playback::chooseAudio(MediaTrack track) {
    auto choosing = tracks_.chooseAudio(*player(), std::move(track));
    co_await choosing;
}

QCoro::Task<void> Playback::chooseSubtitle(MediaTrack track) {
    auto choosing = tracks_.chooseSubtitle(*player(), std::move(track));
    co_await choosing;
}

QCoro::Task<void> Playback::switchChannel(int delta) {
    if (kind_ != PlaybackKind::live || !live_ || !item_)
        co_return;
    // The current channel's key locates it in the list; `liveNeighbour` decides the wrapping.
    auto finding = liveNeighbour(*database_, *live_, favoriteKey(*item_), delta);
    const std::optional<LiveStep> next = co_await finding;
    if (!next)
        co_return;
    auto playing = playLive(next->item, next->context);
    co_await playing;
}

QCoro::Task<bool> Playback::mayStart(MediaItem item, bool mayAsk) {
    if (!gate_)
        co_return true;
    // A copy: the gate may be replaced while it asks.
    const PlayGate gate = gate_;
    auto asking = gate(std::move(item), mayAsk);
    const bool allowed = co_await asking;
    co_return allowed;
}

QCoro::Task<bool> Playback::playChannelNumber(int number) {
    if (kind_ != PlaybackKind::live || !live_ || !item_)
        co_return false;
    auto finding = liveChannelNumber(*database_, *live_, favoriteKey(*item_), number);
    const LiveNumber found = co_await finding;
    if (found.step) {
        auto playing = playLive(found.step->item, found.step->context);
        co_await playing;
    }
    // The result says whether the place exists, whether or not a new channel was started.
    co_return found.exists;
}

QCoro::Task<void> Playback::seekRelative(std::chrono::milliseconds delta) {
    if (kind_ == PlaybackKind::live || !player_)
        co_return;
    // Clamped at both ends: at 20 s, a step of -30000 ms seeks to 0. An unknown duration (0)
    // leaves no upper bound.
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
    // `saveProgress` reads `item_` and `kind_`, so it must run before they are cleared below.
    auto saving = saveProgress();
    co_await saving;
    bridge_.clear();
    // Raised so that waiting steps, such as the one after a catch-up ends, do not start anything
    // after the stop.
    ++playSerial_;
    kind_.reset();
    item_.reset();
    live_.reset();
    series_.reset();
    catchupPlay_.reset();
    announceChange();
    updateKeepAwake();
    // No engine is created just to be stopped.
    if (player_) {
        QFuture<int> stopping = player_->stop();
        co_await stopping;
    }
}

} // namespace koru42
