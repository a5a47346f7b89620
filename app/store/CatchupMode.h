#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>

namespace koru42 {

// How a live entry's past programmes are asked of the provider; stored by name with the entry.
// `xc` is the Xtream timeshift form (Xtream accounts, and M3U lists of Xtream-shaped addresses).
enum class CatchupMode { defaultMode, append, shift, flussonic, xc };

inline constexpr std::array<CatchupMode, 5> kAllCatchupModes{CatchupMode::defaultMode, CatchupMode::append,
                                                             CatchupMode::shift, CatchupMode::flussonic,
                                                             CatchupMode::xc};

// How far back an archive reaches when its source does not say.
inline constexpr qint64 kUnstatedArchiveDays = 7;

// A past programme's position is kept in the watch history under its channel's key, this marker and
// the programme's start (UTC seconds); no list shows such a row.
inline constexpr char kCatchupHistoryMarker[] = "@catchup:";

// Whether an archive of `days` (kUnstatedArchiveDays when unstated) holds the programme from `start`
// to `end`: it has begun by `now`, lasts, and started within those days. The rule for every layer
// that asks (the addresses of past programmes, the guide's marks).
bool archiveHolds(std::optional<qint64> days, qint64 start, qint64 end, qint64 now);

QString catchupModeName(CatchupMode mode);
// The stored names, and the spellings lists use for them ("fs" and the flussonic variants are
// flussonic); case and surrounding blanks do not matter. Nothing for anything else.
std::optional<CatchupMode> catchupModeFromName(QStringView name);

} // namespace koru42
