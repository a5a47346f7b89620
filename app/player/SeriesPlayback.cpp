/*
 * Builds an episode's display title and picks the episode a series resumes at.
 */
#include "SeriesPlayback.h"

#include <algorithm>

namespace koru42 {

QString episodeTitle(const QString& seriesName, const Episode& episode) {
    return QStringLiteral("%1 · S%2 E%3").arg(seriesName).arg(episode.season).arg(episode.episode);
}

// The remembered index is clamped to the series' episodes: 7 with 5 episodes gives 4; with no
// episodes the upper bound is 0, so the result is 0.
int rememberedEpisode(const std::optional<HistoryEntry>& history, const SeriesInfo& info) {
    const qint64 remembered = history && history->episodeIndex ? *history->episodeIndex : 0;
    return int(std::clamp<qint64>(remembered, 0, qMax<qint64>(0, info.episodes.size() - 1)));
}

} // namespace koru42
