#pragma once

#include "Playback.h"
#include "SeriesInfo.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// The episodes of the series that plays, fixed when the episodes sheet opens, one season at a time:
// first the season of the playing episode (or the first season), then the one the user picks.
class EpisodeChoices : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    // A series plays; without it the sheet shows nothing.
    Q_PROPERTY(bool available READ available NOTIFY seasonChanged)
    Q_PROPERTY(QString seriesName READ seriesName NOTIFY seasonChanged)
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY seasonChanged)
    Q_PROPERTY(int season READ season NOTIFY seasonChanged)
    // The shown season's rows: maps with index (in the whole series), title, leading and trailing.
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY seasonChanged)
    // The playing episode's index in the whole series.
    Q_PROPERTY(int current READ current NOTIFY seasonChanged)
public:
    explicit EpisodeChoices(QObject* parent = nullptr);

    Playback* playback() const { return playback_; }
    void setPlayback(Playback* playback);
    bool available() const { return info_.has_value(); }
    const QString& seriesName() const { return seriesName_; }
    QVariantList seasons() const;
    int season() const { return int(season_); }
    const QVariantList& episodes() const { return episodes_; }
    int current() const { return current_; }

    Q_INVOKABLE void selectSeason(int season);
    // Jumps to episode `index` of the whole series (started, not awaited).
    Q_INVOKABLE void play(int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void playbackChanged();
    // The series was fixed, or another season is shown.
    void seasonChanged();

private:
    QPointer<Playback> playback_;
    std::optional<SeriesInfo> info_;
    QString seriesName_;
    qint64 season_ = 0;
    QVariantList episodes_;
    int current_ = -1;
};

} // namespace koru42
