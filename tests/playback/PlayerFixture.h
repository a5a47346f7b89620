#pragma once

#include "MediaServer.h"
#include "MpvPlayer.h"
#include "OnDemand.h"
#include "Playback.h"
#include "StoreFixture.h"

#include <memory>

namespace koru42::test {

// A real store with a small catalog whose streams are served by a local media server: live channels
// "Kanal 0".."Kanal 9" (category 1) and "Solo" (category 2, alone), the film "Film" (3 min, two audio
// languages, one subtitle) and the series "Show" without a stream of its own.
class PlayerFixture {
public:
    // The engine draws and plays nothing unless a test asks for other options.
    explicit PlayerFixture(EngineOptions engineOptions = {{"vo", "null"}, {"ao", "null"}});

    Store& db() { return store.db(); }
    Playback& playback() { return *playback_; }
    // A fresh controller over the same store, as after a restart.
    void restart();

    MediaItem item(const QString& key);
    QString livePath(int n) const { return QStringLiteral("/live/%1.ts").arg(n); }
    SeriesInfo showEpisodes() const;
    // The controller's engine position in seconds.
    double position() { return playback_->hasPlayer() ? playback_->player()->position() : 0.0; }

    StoreFixture store;
    MediaServer server;

private:
    EngineOptions engineOptions_;
    std::unique_ptr<OnDemandClient> onDemand_;
    std::unique_ptr<Playback> playback_;
};

} // namespace koru42::test
