#pragma once

#include <QString>
#include <QStringView>

namespace koru42 {

// The times of one past programme and of the moment it is asked for, UTC seconds.
struct CatchupTimes {
    qint64 start = 0;
    qint64 end = 0;
    qint64 now = 0;
};

// Fills the placeholders of an address template that M3U lists give for their archives:
//   {utc} ${start}          the start
//   {utcend} ${end}         the end
//   {lutc} ${now}           now
//   {Y} {m} {d} {H} {M} {S} the start's year (four digits), month, day, hour, minute, second in UTC
//   {duration}              end − start in seconds; {duration:X} in units of X seconds
//   {offset}                now − start in seconds; {offset:X} in units of X seconds
//   {utc:F} {utcend:F} {lutc:F}  the time written in UTC by the format F, whose letters Y m d H M S
//                           stand for the parts above and whose other characters stay (a '%' before a
//                           letter is dropped, so "%Y%m%d" reads like "Ymd")
// Divisions round up, so the asked span covers the whole programme. Anything else in braces (with or
// without the $), and a unit that is not a positive whole number, stays as written.
QString expandCatchupTemplate(QStringView pattern, const CatchupTimes& times);

} // namespace koru42
