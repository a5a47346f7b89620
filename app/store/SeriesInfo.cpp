/*
 * Answers two questions about a series' episode list: which seasons it holds, and where each
 * season begins in the list.
 */
#include "SeriesInfo.h"

#include <algorithm>

namespace koru42 {

// The distinct seasons in ascending order, whatever order the episodes come in: seasons 2, 1, 2
// give [1, 2].
QList<qint64> SeriesInfo::seasons() const {
    QList<qint64> out;
    for (const Episode& e : episodes) {
        if (!out.contains(e.season))
            out.append(e.season);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The scan runs in list order, so the answer depends on how the list is ordered, not on the
// episode numbers.
int SeriesInfo::firstIndexOfSeason(qint64 season) const {
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodes[i].season == season)
            return int(i);
    }
    return -1;
}

} // namespace koru42
