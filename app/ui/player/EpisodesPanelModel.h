#pragma once

#include "SeriesInfo.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class MpvPlayer;
class Playback;

// The episodes of the series that plays, one season at a time. The season shown follows the episode
// that plays whenever that changes (the player moving on into the next season included); in between
// the user may look at any other season.
class EpisodesPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("Playback.h")
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    Q_PROPERTY(QString seriesName READ seriesName NOTIFY seriesChanged)
    // The series' own picture, for episodes without one.
    Q_PROPERTY(QString seriesLogo READ seriesLogo NOTIFY seriesChanged)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY seriesChanged)
    Q_PROPERTY(int season READ season NOTIFY seasonChanged)
    // The shown season's episodes: maps with index (in the whole list), number, title and image.
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY seasonChanged)
    // The index of the episode that plays, or -1.
    Q_PROPERTY(int current READ current NOTIFY currentChanged)
public:
    explicit EpisodesPanelModel(QObject* parent = nullptr);

    Playback* playback() const;
    void setPlayback(Playback* playback);
    QString seriesName() const;
    QString seriesLogo() const;
    QVariantList seasons() const;
    int season() const { return int(season_); }
    const QVariantList& episodes() const { return episodes_; }
    int current() const { return current_; }

    Q_INVOKABLE void showSeason(int season);
    // Plays episode `index` of the whole list in the running list.
    Q_INVOKABLE void play(int index);

Q_SIGNALS:
    void playbackChanged();
    void seriesChanged();
    void seasonChanged();
    void currentChanged();

private:
    void follow();
    void setSeason(qint64 season);

    QPointer<Playback> playback_;
    QPointer<MpvPlayer> player_;
    qint64 seriesId_ = 0;
    QString seriesName_;
    QString seriesLogo_;
    SeriesInfo info_;
    qint64 season_ = 0;
    QVariantList episodes_;
    int current_ = -1;
    // The current episode the shown season was last chosen for.
    int followed_ = -1;
};

} // namespace koru42
