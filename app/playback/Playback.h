#pragma once

#include "BridgeFrame.h"
#include "CatchupPlayback.h"
#include "CatchupSource.h"
#include "EpisodeSource.h"
#include "ErrorGrace.h"
#include "LiveList.h"
#include "MediaTrack.h"
#include "MpvPlayer.h"
#include "PlayGate.h"
#include "PlaybackLevels.h"
#include "Records.h"
#include "SeriesPlayback.h"
#include "TrackPreferences.h"
#include "WatchProgress.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace koru42 {

class Store;
class KeepAwake;
class MpvPlayer;

enum class PlaybackKind { live, movie, episode, catchup };

// The playback controller: owns the one media engine for the whole run and knows what plays. Zapping
// asks the live list for neighbours and bridges with the last frame; films and episodes keep their
// position; each new media gets the preferred languages; engine errors become a short message after a
// grace; the display stays awake while something plays. Past programmes of a channel (catch-up) play
// like films and go on with the next programme of the archive.
class Playback : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("MpvPlayer.h")
    Q_PROPERTY(koru42::MpvPlayer* player READ player CONSTANT)
    // The volume and brightness set on the player, for the whole run.
    Q_PROPERTY(koru42::PlaybackLevels* levels READ levels CONSTANT)
    Q_PROPERTY(QString kind READ kindName NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasBridgeFrame READ hasBridgeFrame NOTIFY bridgeFrameChanged)
    Q_PROPERTY(QUrl bridgeFrameSource READ bridgeFrameSource NOTIFY bridgeFrameChanged)
    // The entry playing, as item sources give entries to QML (null when nothing plays).
    Q_PROPERTY(QVariant currentItem READ currentItem NOTIFY changed)
    // A live channel with an archive plays: its running programme can be restarted.
    Q_PROPERTY(bool canRestart READ canRestart NOTIFY changed)
    // The programme of a catch-up (empty otherwise): title, description, channel (its name), start and
    // stop (dates).
    Q_PROPERTY(QVariantMap programme READ programmeMap NOTIFY changed)
public:
    // `episodes` fetches a series' episodes when a series without a stream of its own is resumed;
    // `catchup` gives past programmes' addresses and a channel's programmes where no guide is stored.
    // `engineOptions` go to the engine after its standard ones (tests: no audio or video output).
    Playback(Store* database, EpisodeSource* episodes, CatchupSource* catchup,
             EngineOptions engineOptions = {}, QObject* parent = nullptr);
    ~Playback() override;

    // The engine, created on first use.
    MpvPlayer* player();
    bool hasPlayer() const { return player_ != nullptr; }
    EpisodeSource* episodes() const { return episodes_; }
    PlaybackLevels* levels() { return &levels_; }
    // Asked by every start of an entry (playItem, playCatchup); see PlayGate.
    void setPlayGate(PlayGate gate) { gate_ = std::move(gate); }
    QCoro::Task<bool> mayStart(MediaItem item, bool mayAsk);

    QCoro::Task<void> playLive(MediaItem item, LiveContext context);
    QCoro::Task<void> playMovie(MediaItem item, std::chrono::milliseconds start);
    QCoro::Task<void> playEpisodes(MediaItem series, SeriesInfo info, int index,
                                   std::chrono::milliseconds start);
    // A past (or the running) programme of a live channel from its archive, at `start` within it;
    // `live` is the list to return to when the archive runs out. False, with nothing changed, when the
    // programme is not in the channel's archive.
    QCoro::Task<bool> playCatchup(MediaItem channel, CatchupProgramme programme,
                                  std::chrono::milliseconds start,
                                  std::optional<LiveContext> live = std::nullopt);
    // The running programme of the live channel playing, from its beginning; false when the channel has
    // no archive or no programme is known to run.
    QCoro::Task<bool> restartProgramme();
    // Next (+1), previous (-1) or any step within the live list; wraps at both ends.
    QCoro::Task<void> switchChannel(int delta);
    // 1-based place in the current live list; false when there is no such place.
    QCoro::Task<bool> playChannelNumber(int number);
    QCoro::Task<void> seekRelative(std::chrono::milliseconds delta);
    QCoro::Task<void> jumpToEpisode(int index);
    QCoro::Task<void> chooseAudio(MediaTrack track);
    QCoro::Task<void> chooseSubtitle(MediaTrack track);
    QCoro::Task<void> stop();

    // Restores the preferred audio and subtitle languages.
    QCoro::Task<void> loadPreferences() { return tracks_.load(); }

    std::optional<PlaybackKind> kind() const { return kind_; }
    QString kindName() const;
    const QString& title() const { return title_; }
    const std::optional<MediaItem>& item() const { return item_; }
    QVariant currentItem() const;
    const std::optional<LiveContext>& live() const { return live_; }
    const std::optional<SeriesPlayback>& series() const { return series_; }
    const std::optional<CatchupPlay>& catchup() const { return catchupPlay_; }
    bool canRestart() const;
    QVariantMap programmeMap() const;
    // The time archives are judged by, UTC seconds; tests move it.
    qint64 now() const { return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch(); }
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }
    const std::optional<QByteArray>& bridgeFrame() const { return bridge_.frame(); }
    bool hasBridgeFrame() const { return bridge_.frame().has_value(); }
    QUrl bridgeFrameSource() const { return bridge_.source(); }
    const std::optional<QString>& error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    // Tests shorten the wait before an engine error is shown.
    void setErrorGrace(std::chrono::milliseconds grace) { errorGrace_.setGrace(grace); }
    // The engine's playlist position; -1 without an engine.
    Q_INVOKABLE int episodeIndex() const;

Q_SIGNALS:
    // A play operation set its fields, an episode change altered the title, or playback stopped.
    void changed();
    void kindChanged();
    void titleChanged();
    void errorChanged();
    void bridgeFrameChanged();

private:
    void createPlayer();
    // Tells the changes of a play operation: kindChanged and titleChanged where they changed, then changed.
    void announceChange();
    // Sets what plays; `live` and `series` describe the list it plays in, if any.
    void begin(PlaybackKind kind, const MediaItem& item, QString title, std::optional<LiveContext> live,
               std::optional<SeriesPlayback> series, std::optional<CatchupPlay> catchup = std::nullopt);
    // A catch-up played to its end: the next programme of the archive, or the live channel.
    QCoro::Task<void> continueAfterCatchup();
    void clearError();
    // An address that is not a network stream was not opened: stop and tell the user.
    void refuseAddress(const QString& address);
    void setError(std::optional<QString> text);
    void onPlaylistChanged(int index);
    void onPosition(double seconds);
    QCoro::Task<void> saveProgress();
    void updateKeepAwake();
    void applyVolume();

    Store* database_;
    EpisodeSource* episodes_;
    PlayGate gate_;
    CatchupSource* catchupSource_;
    EngineOptions engineOptions_;
    MpvPlayer* player_ = nullptr;
    std::optional<PlaybackKind> kind_;
    std::optional<PlaybackKind> announcedKind_;
    QString announcedTitle_;
    QString title_;
    std::optional<MediaItem> item_;
    std::optional<LiveContext> live_;
    std::optional<SeriesPlayback> series_;
    std::optional<CatchupPlay> catchupPlay_;
    // Counts what began to play; a step that waited learns whether something else started meanwhile.
    int playSerial_ = 0;
    std::function<qint64()> clock_;
    std::optional<QString> error_;
    BridgeFrame bridge_;
    ErrorGrace errorGrace_;
    WatchProgress progress_;
    TrackPreferences tracks_;
    PlaybackLevels levels_;
    std::unique_ptr<KeepAwake> keepAwake_;
};

} // namespace koru42
