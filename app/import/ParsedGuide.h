#pragma once

#include "Utf8Text.h"

#include <QList>

#include <optional>

namespace koru42 {

// One channel of a programme guide. A channel declared twice is one channel with the names of both; a
// channel that only programmes name has no names.
struct GuideChannel {
    Utf8Text id;
    QList<Utf8Text> names; // in the order met, each once
    std::optional<Utf8Text> icon;

    bool operator==(const GuideChannel&) const = default;
};

// One programme; times are instants (UTC seconds since 1970).
struct GuideProgramme {
    Utf8Text channel;
    qint64 start = 0;
    // Missing only for a channel's last programme when the guide gives no end for it: shown without one.
    std::optional<qint64> stop;
    Utf8Text title;
    std::optional<Utf8Text> subTitle;
    std::optional<Utf8Text> description;
    QList<Utf8Text> categories;
    std::optional<Utf8Text> icon;
    std::optional<Utf8Text> episodeNum; // as written, with its system in front ("xmltv_ns:1.4.")

    bool operator==(const GuideProgramme&) const = default;
};

} // namespace koru42

Q_DECLARE_TYPEINFO(koru42::GuideChannel, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(koru42::GuideProgramme, Q_RELOCATABLE_TYPE);

namespace koru42 {

// What one guide brought: channels in first-met order, then each channel's programmes by start time,
// without overlaps and duplicates.
struct ParsedGuide {
    QList<GuideChannel> channels;
    QList<GuideProgramme> programmes;
    // Programmes left out because they could not be read (a broken element, an unreadable start).
    qint64 unreadable = 0;
};

} // namespace koru42
