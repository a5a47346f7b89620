#pragma once

#include "JsonReader.h"
#include "ProgramGuide.h"
#include "SeriesInfo.h"
#include "data/Records.h"

#include <QCoroTask>

namespace koru42 {

class AppDatabase;

// Calls made while something plays: the channel's short guide, a movie's details and a series'
// episodes, asked of the entry's Xtream provider. Guide and details never fail (they come back empty);
// episodes fail with a SeriesInfoException.

// One player-API call for the playlist of `item`; nothing on any failure. Time-out 15 s.
QCoro::Task<std::optional<JsonDocument>> _xtreamCall(AppDatabase& database, MediaItem item,
                                                     QList<std::pair<QString, QString>> parameters);
// Current and coming programmes, cached for 600 s per channel (ended ones are never shown).
QCoro::Task<QList<EpgEntry>> fetchShortEpg(AppDatabase& database, MediaItem item);
// A movie's details; kept for the whole run once the provider had some.
QCoro::Task<VodInfo> fetchVodInfo(AppDatabase& database, MediaItem item);
// The episodes of a series, asked anew every time. Time-out 30 s.
QCoro::Task<SeriesInfo> fetchSeriesInfo(AppDatabase& database, MediaItem item);

// Forgets the guide and details caches (tests).
void clearOnDemandCaches();
// Time-outs, shortened by tests.
void setOnDemandTimeouts(int callMs, int seriesMs);

} // namespace koru42
