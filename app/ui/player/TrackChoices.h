#pragma once

#include "Playback.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The audio and subtitle choices of what plays, as the tracks sheet lists them: the engine's real
// tracks of each kind in its order, numbered from 1 and labelled by language and title, each marked
// when it is the selected one. Follows the engine's track list and selection.
class TrackChoices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::Playback* playback READ playback WRITE setPlayback NOTIFY playbackChanged)
    // Maps with id, label and selected.
    Q_PROPERTY(QVariantList audio READ audio NOTIFY changed)
    Q_PROPERTY(QVariantList subtitles READ subtitles NOTIFY changed)
    // Subtitles are switched off.
    Q_PROPERTY(bool subtitlesOff READ subtitlesOff NOTIFY changed)
public:
    explicit TrackChoices(QObject* parent = nullptr);

    Playback* playback() const { return playback_; }
    void setPlayback(Playback* playback);
    const QVariantList& audio() const { return audio_; }
    const QVariantList& subtitles() const { return subtitles_; }
    bool subtitlesOff() const { return subtitlesOff_; }

    // Starts the choice and returns at once; "no" switches subtitles off.
    Q_INVOKABLE void chooseAudio(const QString& id);
    Q_INVOKABLE void chooseSubtitle(const QString& id);

Q_SIGNALS:
    void playbackChanged();
    void changed();

private:
    void rebuild();

    QPointer<Playback> playback_;
    QPointer<MpvPlayer> player_;
    QVariantList audio_;
    QVariantList subtitles_;
    bool subtitlesOff_ = false;
};

} // namespace koru42
