/*
 * Setters for the shared levels: each clamps to 0–1 and signals only when the stored value really
 * changes.
 */
#include "PlaybackLevels.h"

#include <algorithm>

namespace koru42 {

void PlaybackLevels::setVolume(double level) {
    level = std::clamp(level, 0.0, 1.0);
    if (level == volume_)
        return;
    volume_ = level;
    Q_EMIT volumeChanged();
}

void PlaybackLevels::setBrightness(double level) {
    level = std::clamp(level, 0.0, 1.0);
    if (level == brightness_)
        return;
    brightness_ = level;
    Q_EMIT brightnessChanged();
}

} // namespace koru42
