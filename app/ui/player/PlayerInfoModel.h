#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

class MpvPlayer;
class Playback;
struct MediaItem;
struct SeriesPlayback;
enum class PlaybackKind;

// Which information the area below the player shows, and for what: "epg-<id>" for a channel's guide,
// "catchup-<id>" for a past programme of that channel (the programme comes from the playback),
// "vod-<id>" for a film's details, "series-<id>" for a series' episodes, "" for the hint. A new
// identity means a new panel with its own state and its own fetch.
QString infoPanelIdentity(std::optional<PlaybackKind> kind, const std::optional<MediaItem>& item,
                          const std::optional<SeriesPlayback>& series);

// Follows the playback controller and tells the info panel which panel to show. A new title's panel
// waits until its picture is ready, or a second at most: its fetch and cross-fade would otherwise
// compete with the first frame of a zap, and channels zapped past get no fetch at all.
class PlayerInfoModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Playback.h")
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    Q_PROPERTY(QString identity READ identity NOTIFY identityChanged)
    // "epg", "catchup", "vod", "series" or "" (the hint).
    Q_PROPERTY(QString panel READ panel NOTIFY identityChanged)
    // The row id of the channel, film or series the panel is about (0 for the hint).
    Q_PROPERTY(qint64 itemId READ itemId NOTIFY identityChanged)
public:
    explicit PlayerInfoModel(QObject* parent = nullptr);

    Playback* playback() const;
    void setPlayback(Playback* playback);
    const QString& identity() const { return identity_; }
    QString panel() const;
    qint64 itemId() const;

Q_SIGNALS:
    void playbackChanged();
    void identityChanged();

private:
    void update();
    void apply();

    QPointer<Playback> playback_;
    // The engine whose first pictures are watched, once something has played.
    QPointer<MpvPlayer> engine_;
    QString identity_;
    QString pending_;
    // Runs out when the pending identity is shown: shortly after the picture is ready, or at the limit.
    QTimer settle_;
};

} // namespace koru42
