#pragma once

#include "CatchupSource.h"
#include "LiveList.h"
#include "Records.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace koru42 {

class Store;

// A past programme playing from its channel's archive, with the list the channel was played from (to
// go back to live within it).
struct CatchupPlay {
    MediaItem channel;
    CatchupProgramme programme;
    std::optional<LiveContext> live;
};

// The watch history's key of a programme: the channel's key and the programme's start, so the same
// programme resumes wherever it is opened from. No catalog entry has such a key, so no list shows it.
QString catchupHistoryKey(const MediaItem& channel, qint64 start);
// "Programme · Channel", the title of a catch-up wherever it is shown.
QString catchupTitle(const MediaItem& channel, const CatchupProgramme& programme);

// What follows `played` once it has played to its end, judged at `now`; nothing means the live
// channel. The next programme of the archive follows — also one running now, from its beginning: who
// watches the archive in a row wants no gap, and the recording catches up with the present by itself.
// Live follows when the played programme still runs (its recording ended at the present), when
// nothing is known after it, when the next one has not begun, and when the provider keeps no
// recording of it.
std::optional<CatchupProgramme> programmeAfter(const CatchupProgramme& played,
                                               const std::optional<CatchupProgramme>& next, qint64 now);

// The programme after the one starting at `after` on `channel`: from the stored guide, or, when that
// has none, from the provider's own list (Xtream channels without an XMLTV guide).
QCoro::Task<std::optional<CatchupProgramme>> nextProgramme(Store& database, CatchupSource& source,
                                                           MediaItem channel, qint64 after);
// The programme running on `channel` at `now`, from the same two places.
QCoro::Task<std::optional<CatchupProgramme>> runningProgramme(Store& database, CatchupSource& source,
                                                              MediaItem channel, qint64 now);

} // namespace koru42
