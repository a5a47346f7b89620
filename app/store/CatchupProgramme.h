#pragma once

#include <QString>

#include <optional>

namespace koru42 {

// One programme of a channel as catch-up plays it; times are UTC seconds since 1970.
struct CatchupProgramme {
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    std::optional<QString> description;
    // False when the provider lists the programme but says it keeps no recording of it.
    bool archived = true;

    bool operator==(const CatchupProgramme&) const = default;
};

} // namespace koru42
