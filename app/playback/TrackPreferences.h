#pragma once

#include "MediaTrack.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace koru42 {

class Store;
class MpvPlayer;

// The audio and subtitle languages the user chose last, stored across starts and applied once to each
// new media as soon as its real tracks are known.
class TrackPreferences {
public:
    explicit TrackPreferences(Store& database) : database_(database) {}

    QCoro::Task<void> load();
    // The next media gets the preferred tracks again.
    void startMedia() { applied_ = false; }
    void apply(MpvPlayer& player, const QList<MediaTrack>& tracks);
    QCoro::Task<void> chooseAudio(MpvPlayer& player, MediaTrack track);
    QCoro::Task<void> chooseSubtitle(MpvPlayer& player, MediaTrack track);

private:
    Store& database_;
    bool applied_ = false;
    std::optional<QString> audio_;
    std::optional<QString> subtitles_; // "off" when subtitles were switched off
};

} // namespace koru42
