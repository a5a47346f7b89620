#pragma once

#include <QObject>

namespace koru42 {

// The sound volume and the picture's brightness the user set by dragging on the player (0–1 each),
// kept for the whole run: every player view shows the one engine's picture at the same levels.
// Playback gives the volume to its engine; the views dim their picture by the brightness.
class PlaybackLevels : public QObject {
    Q_OBJECT
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(double brightness READ brightness WRITE setBrightness NOTIFY brightnessChanged)
public:
    using QObject::QObject;

    double volume() const { return volume_; }
    // Clamped to 0–1.
    void setVolume(double level);
    double brightness() const { return brightness_; }
    // Clamped to 0–1.
    void setBrightness(double level);

Q_SIGNALS:
    void volumeChanged();
    void brightnessChanged();

private:
    double volume_ = 1.0;
    double brightness_ = 1.0;
};

} // namespace koru42
