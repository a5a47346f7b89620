#pragma once

#include "Records.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace koru42 {

class Store;
class MpvPlayer;

// A stored position worth offering: from two minutes on, and below 95 % of a known length. Anything
// else starts from the beginning without a question.
std::optional<std::chrono::milliseconds> resumablePosition(const std::optional<HistoryEntry>& history);

// Keeps the watch position of films and episodes in the history: every few seconds while they play,
// and whenever playback moves on to something else.
class WatchProgress {
public:
    static constexpr std::chrono::milliseconds kInterval{5000};

    explicit WatchProgress(Store& database) : database_(database) {}

    // True once the interval since the last save has passed.
    bool due() const;
    // Saves where `player` stands under the history key `key`; `episode` is the list position for series.
    QCoro::Task<void> save(QString key, const MpvPlayer& player, std::optional<qint64> episode);

private:
    using Clock = std::chrono::steady_clock;

    Store& database_;
    Clock::time_point lastSave_{};
};

} // namespace koru42
