/*
 * Decides whether a stored history position is offered for resuming, and writes the player's
 * current position and length to the history, timing saves with a steady clock.
 */
#include "WatchProgress.h"

#include "MpvPlayer.h"
#include "Store.h"

namespace koru42 {

std::optional<std::chrono::milliseconds> resumablePosition(const std::optional<HistoryEntry>& history) {
    if (!history || history->positionMs < kContinueMinPositionMs)
        return std::nullopt;
    // An unknown length skips the finished test, so any position past the minimum is offered.
    if (history->durationMs &&
        double(history->positionMs) >= kContinueFinishedFraction * double(*history->durationMs))
        return std::nullopt;
    return std::chrono::milliseconds(history->positionMs);
}

bool WatchProgress::due() const {
    return Clock::now() - lastSave_ >= kInterval;
}

QCoro::Task<void> WatchProgress::save(QString key, const MpvPlayer& player, std::optional<qint64> episode) {
    const double position = player.position();
    const double duration = player.duration();
    // Nothing has played yet; lastSave_ stays as it was, so due keeps returning true.
    if (position <= 0)
        co_return;
    lastSave_ = Clock::now();
    const auto positionMs = qint64(position * 1000.0);
    // A duration below a microsecond is stored as unknown rather than as zero.
    const std::optional<qint64> durationMs =
        duration < 1e-6 ? std::nullopt : std::optional<qint64>(qint64(duration * 1000.0));
    auto saving = database_.userLists().saveProgress(key, positionMs, durationMs, episode);
    co_await saving;
}

} // namespace koru42
