#pragma once

#include "UserMessageError.h"

#include <QList>
#include <QString>

#include <optional>

namespace koru42 {

// One playable episode of a series.
struct Episode {
    qint64 season = 1;
    qint64 episode = 1;
    QString title;
    QString url;
    std::optional<QString> image;
    std::optional<QString> duration;

    bool operator==(const Episode&) const = default;
};

// The episodes of a series, by season, then episode number.
struct SeriesInfo {
    QList<Episode> episodes;

    QList<qint64> seasons() const;
    // Index of the first episode of that season, or -1.
    int firstIndexOfSeason(qint64 season) const;
};

// Why a series' episodes could not be fetched; fixed German sentences shown as they come.
class SeriesInfoException : public UserMessageError {
public:
    using UserMessageError::UserMessageError;
};

} // namespace koru42
