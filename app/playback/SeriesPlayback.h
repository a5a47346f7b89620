#pragma once

#include "Records.h"
#include "SeriesInfo.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace koru42 {

// A series played as one list of its episodes.
struct SeriesPlayback {
    MediaItem item;
    SeriesInfo info;
};

// "Name · S1 E2", the title of an episode wherever it is shown.
QString episodeTitle(const QString& seriesName, const Episode& episode);
// The remembered episode of a series, kept within the list as it is now (which may have shrunk).
// The list must not be empty.
int rememberedEpisode(const std::optional<HistoryEntry>& history, const SeriesInfo& info);
// The episodes of one season as episode lists show them, in series order: maps with index (in the
// whole list), title, leading ("E" and the episode number) and trailing (the duration, if known).
QVariantList seasonRows(const SeriesInfo& info, qint64 season);

} // namespace koru42
