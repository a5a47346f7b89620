#pragma once

#include "EpisodeSource.h"
#include "MediaTrack.h"
#include "MpvPlayer.h"
#include "Records.h"
#include "ViewSettings.h"

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

#include <chrono>
#include <memory>
#include <optional>

namespace koru42 {

class AppDatabase;
class KeepAwake;
class MpvPlayer;

enum class PlaybackKind { live, movie, episode };

// The live list a channel was started from, so that its neighbours can be found again.
struct LiveContext {
    std::optional<qint64> categoryId; // null for all channels and for favourites
    SortMode sort = SortMode::Provider;
    int index = 0; // 0-based place of the current channel
    int count = 0; // entries of the list when it was captured
    bool favorites = false;

    LiveContext at(int newIndex) const {
        LiveContext copy = *this;
        copy.index = newIndex;
        return copy;
    }
};

struct SeriesPlayback {
    MediaItem item;
    SeriesInfo info;
};

// The playback controller: owns the one media engine for the whole run, knows what plays, zaps
// between live channels, keeps the watch position of films and episodes, applies the preferred
// languages and turns engine errors into a short message.
class Playback : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("MpvPlayer.h")
    Q_PROPERTY(koru42::MpvPlayer* player READ player CONSTANT)
    Q_PROPERTY(QString kind READ kindName NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString error READ errorText NOTIFY errorChanged)
    Q_PROPERTY(bool hasBridgeFrame READ hasBridgeFrame NOTIFY bridgeFrameChanged)
    Q_PROPERTY(QUrl bridgeFrameSource READ bridgeFrameSource NOTIFY bridgeFrameChanged)
public:
    using Clock = std::chrono::steady_clock;
    // Wait after an engine error before it is shown, so that a stream that recovers shows nothing.
    static constexpr std::chrono::milliseconds kErrorGrace{4000};
    static constexpr std::chrono::milliseconds kSaveInterval{5000};
    static constexpr std::chrono::milliseconds kScreenshotLimit{250};
    static constexpr std::chrono::milliseconds kBridgeLimit{8000};

    // `episodes` fetches a series' episodes when a series without a stream of its own is resumed.
    // `engineOptions` go to the engine after its standard ones (tests: no audio or video output).
    Playback(AppDatabase* database, EpisodeSource* episodes, EngineOptions engineOptions = {},
             QObject* parent = nullptr);
    ~Playback() override;

    // The engine, created on first use.
    MpvPlayer* player();
    bool hasPlayer() const { return player_ != nullptr; }
    EpisodeSource* episodes() const { return episodes_; }

    QCoro::Task<void> playLive(MediaItem item, LiveContext context);
    QCoro::Task<void> playMovie(MediaItem item, std::chrono::milliseconds start);
    QCoro::Task<void> playEpisodes(MediaItem series, SeriesInfo info, int index,
                                   std::chrono::milliseconds start);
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
    QCoro::Task<void> loadPreferences();
    // Starts the title played last, if any.
    QCoro::Task<void> resumeLast();

    std::optional<PlaybackKind> kind() const { return kind_; }
    QString kindName() const;
    const QString& title() const { return title_; }
    const std::optional<MediaItem>& item() const { return item_; }
    const std::optional<LiveContext>& live() const { return live_; }
    const std::optional<SeriesPlayback>& series() const { return series_; }
    const std::optional<QByteArray>& bridgeFrame() const { return bridgeFrame_; }
    bool hasBridgeFrame() const { return bridgeFrame_.has_value(); }
    QUrl bridgeFrameSource() const;
    const std::optional<QString>& error() const { return error_; }
    QString errorText() const { return error_.value_or(QString()); }
    // Tests shorten the wait before an engine error is shown.
    void setErrorGrace(std::chrono::milliseconds grace) { errorGrace_ = grace; }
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
    void beginMedia();
    void clearBridge();
    // An address that is not a network stream was not opened: stop and tell the user.
    void refuseAddress(const QString& address);
    void setBridgeFrame(std::optional<QByteArray> frame);
    void setError(std::optional<QString> text);
    QCoro::Task<void> holdLastFrame();
    void releaseBridgeOnFirstFrame(int token, int fileSerial);
    QString episodeTitle(int index) const;
    void onPlaylistChanged(int index);
    void onPosition(double seconds);
    QCoro::Task<void> saveProgress();
    void onError(const QString& text);
    void applyPreferredTracks(const QList<MediaTrack>& tracks);
    void rememberLast(const MediaItem& item, bool favorites = false);
    void updateKeepAwake();

    AppDatabase* database_;
    EpisodeSource* episodes_;
    EngineOptions engineOptions_;
    MpvPlayer* player_ = nullptr;
    std::optional<PlaybackKind> kind_;
    std::optional<PlaybackKind> announcedKind_;
    QString announcedTitle_;
    QString title_;
    std::optional<MediaItem> item_;
    std::optional<LiveContext> live_;
    std::optional<SeriesPlayback> series_;
    std::optional<QByteArray> bridgeFrame_;
    std::optional<QString> error_;
    int bridgeGeneration_ = 0;
    Clock::time_point lastSaveTime_{};
    bool tracksApplied_ = false;
    QTimer errorTimer_;
    Clock::time_point errorTime_{};
    std::chrono::milliseconds errorGrace_ = kErrorGrace;
    double lastPosition_ = 0;
    Clock::time_point lastPositionChange_{};
    std::optional<QString> audioLang_;
    std::optional<QString> subLang_;
    std::unique_ptr<KeepAwake> keepAwake_;
};

} // namespace koru42
