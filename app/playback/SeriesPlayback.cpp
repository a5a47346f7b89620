/*
 * Helpers that turn a series' episode list into display titles, a clamped remembered position, and
 * row maps for one season.
 */
#include "SeriesPlayback.h"

#include <algorithm>

namespace koru42 {

QString episodeTitle(const QString& seriesName, const Episode& episode) {
    return QStringLiteral("%1 · S%2 E%3").arg(seriesName).arg(episode.season).arg(episode.episode);
}

int rememberedEpisode(const std::optional<HistoryEntry>& history, const SeriesInfo& info) {
    // No history entry, or one without an episode index, starts at the first episode.
    const qint64 remembered = history && history->episodeIndex ? *history->episodeIndex : 0;
    return int(std::clamp<qint64>(remembered, 0, qMax<qint64>(0, info.episodes.size() - 1)));
}

QVariantList seasonRows(const SeriesInfo& info, qint64 season) {
    QVariantList rows;
    const int first = info.firstIndexOfSeason(season);
    // Walks forward from the season's first index and stops at the first episode of another
    // season; a negative first index yields no rows.
    for (int i = qMax(0, first); first >= 0 && i < info.episodes.size() && info.episodes[i].season == season;
         ++i) {
        const Episode& episode = info.episodes[i];
        rows.append(QVariantMap{
            {QStringLiteral("index"), i},
            {QStringLiteral("title"), episode.title},
            {QStringLiteral("leading"), QStringLiteral("E%1").arg(episode.episode)},
            {QStringLiteral("trailing"), episode.duration.value_or(QString())},
        });
    }
    return rows;
}

} // namespace koru42
