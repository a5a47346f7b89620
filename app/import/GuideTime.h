#pragma once

#include <QByteArrayView>

#include <optional>

namespace koru42 {

// An XMLTV time as an instant, UTC seconds since 1970: "YYYYMMDDhhmmss ±hhmm", also cut after the
// minutes, the hour or the day (the rest counts as zero), the zone separated by spaces or not, and no
// zone meaning UTC. Nothing for anything else (a field out of range, a stray character).
std::optional<qint64> parseXmltvTime(QByteArrayView text);

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
qint64 daysFromCivil(int year, int month, int day);

} // namespace koru42
