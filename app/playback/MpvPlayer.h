#pragma once

#include "MediaTrack.h"

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>

struct mpv_handle;
struct mpv_node;
struct mpv_event;

namespace koru42 {

// mpv options by name and value, as given to its command line.
using EngineOptions = QList<std::pair<QByteArray, QByteArray>>;

// One entry of a playlist: the stream and, for the entry that starts, where it starts (seconds).
struct PlaylistEntry {
    QString url;
    std::optional<double> startSeconds;
};

// The one libmpv engine: created with the options the player relies on, fed by asynchronous commands
// only, and turning mpv's events into signals on the thread that owns it. mpv wakes us from its own
// threads; the wakeup only queues a drain of the event queue here, so nothing polls and nothing waits.
class MpvPlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(double position READ position NOTIFY positionChanged)
    Q_PROPERTY(double duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY pausedChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(int playlistPosition READ playlistPosition NOTIFY playlistPositionChanged)
    Q_PROPERTY(QString subtitleText READ subtitleText NOTIFY subtitleTextChanged)
    // mpv's "aid" and "sid": a track id, "auto" or "no".
    Q_PROPERTY(QString selectedAudio READ selectedAudio NOTIFY selectedTracksChanged)
    Q_PROPERTY(QString selectedSubtitle READ selectedSubtitle NOTIFY selectedTracksChanged)
public:
    // Every media request carries this User-Agent and no other header of ours.
    static const QByteArray kUserAgent;
    // What open and openPlaylist resolve with when an address does not name a network stream: such an
    // address never reaches mpv, so nothing a provider sends makes it read a local file.
    static constexpr int kAddressRefused = -1000;

    // `extraOptions` are applied after the standard ones (tests and benchmarks: "ao" "null",
    // "vo" "null").
    explicit MpvPlayer(EngineOptions extraOptions = {}, QObject* parent = nullptr);
    ~MpvPlayer() override;

    mpv_handle* handle() const { return mpv_; }

    // Each resolves with mpv's error code (0 when the command was accepted) once mpv answered, or with
    // kAddressRefused at once.
    QFuture<int> open(const QString& url, std::optional<double> startSeconds);
    QFuture<int> openPlaylist(const QList<PlaylistEntry>& entries, int startIndex);
    QFuture<int> jump(int index);
    QFuture<int> seek(double seconds);
    QFuture<int> stop();
    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void setVolume(double volume);
    // "no" switches the kind off, "auto" lets mpv choose.
    Q_INVOKABLE void setAudioTrack(const QString& id);
    Q_INVOKABLE void setSubtitleTrack(const QString& id);
    // JPEG of the current video frame without subtitles; empty on failure or when mpv has not answered
    // within timeoutMs. Encoding runs off this thread.
    QFuture<QByteArray> screenshotJpeg(int timeoutMs);

    double position() const { return position_; }
    // False between files: the position then reads zero without anything having played.
    bool hasPosition() const { return hasPosition_; }
    double duration() const { return duration_; }
    bool paused() const { return paused_; }
    bool buffering() const { return buffering_; }
    int playlistPosition() const { return playlistPosition_; }
    // Counts the files mpv started; tells events of a new file from late ones of the file before.
    int fileSerial() const { return fileSerial_; }
    const QList<MediaTrack>& tracks() const { return tracks_; }
    QString selectedAudio() const { return selectedAudio_; }
    QString selectedSubtitle() const { return selectedSubtitle_; }
    QString subtitleText() const { return subtitleText_; }

Q_SIGNALS:
    void positionChanged(double seconds);
    void durationChanged(double seconds);
    void pausedChanged(bool paused);
    void bufferingChanged(bool buffering);
    void playlistPositionChanged(int index);
    void tracksChanged(const QList<koru42::MediaTrack>& tracks);
    void selectedTracksChanged();
    void subtitleTextChanged();
    // A file failed or mpv logged an error.
    void errorOccurred(const QString& text);
    // The first frame after a load or seek is ready to be shown.
    void playbackRestarted();
    void fileLoaded();
    // The file played to its end (the last of a playlist); its last frame stays.
    void endReached();

private:
    using Reply = std::function<void(int error, const mpv_node* result)>;

    void drainEvents();
    void sendWaiting();
    void handleEvent(const mpv_event& event);
    void handleProperty(const mpv_event& event);
    // `after` runs when mpv answered, before the future resolves.
    QFuture<int> command(QList<QByteArray> args, std::function<void()> after = {});
    void send(quint64 id, const QList<QByteArray>& args);
    quint64 expectReply(Reply reply);
    QFuture<int> replyFuture(quint64& id, std::function<void()> after);

    mpv_handle* mpv_ = nullptr;
    std::atomic<bool> drainQueued_{false};
    quint64 nextReplyId_ = 1;
    std::unordered_map<quint64, Reply> replies_;
    bool idleSeen_ = false;
    QList<std::pair<quint64, QList<QByteArray>>> waiting_;

    double position_ = 0;
    bool hasPosition_ = false;
    double duration_ = 0;
    bool paused_ = true;
    bool buffering_ = false;
    bool endReached_ = false;
    int playlistPosition_ = -1;
    int fileSerial_ = 0;
    int playlistBuilds_ = 0;
    QList<MediaTrack> tracks_;
    QString selectedAudio_;
    QString selectedSubtitle_;
    QString subtitleText_;
};

} // namespace koru42
