#pragma once

#include "Records.h"
#include "SeriesInfo.h"

#include <QCoroTask>

namespace koru42 {

// Where the player gets a series' episodes from; the import layer asks the series' provider.
class EpisodeSource {
public:
    virtual ~EpisodeSource() = default;
    // The episodes of `series`, asked anew every time; fails with a SeriesInfoException.
    virtual QCoro::Task<SeriesInfo> fetchSeriesInfo(MediaItem series) = 0;
};

} // namespace koru42
