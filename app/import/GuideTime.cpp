/*
 * Turns XMLTV timestamps into UTC seconds since 1970. parseXmltvTime skips leading blanks and
 * counts the run of leading digits. It reads the date and time fields with digits, checks each
 * field's range (daysInMonth bounds the day), converts the date with daysFromCivil, and then
 * applies an optional zone offset.
 */
#include "GuideTime.h"

namespace koru42 {

namespace {

// Reads `count` decimal digits starting at `at` into `value`. Returns false if the text ends too
// soon or a non-digit appears, in which case `value` holds only the digits read so far.
bool digits(QByteArrayView text, qsizetype at, qsizetype count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2024 and 2000 are leap years, 1900 is not, so a "19000229" time is rejected.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

// Worked example for 1970-01-01: y = 1969, era = 4, yoe = 369, doy = 306, doe = 135080, and 4 ×
// 146097 + 135080 − 719468 = 0.
qint64 daysFromCivil(int year, int month, int day) {
    // Howard Hinnant's days_from_civil.
    const qint64 y = year - (month <= 2);
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<qint64> parseXmltvTime(QByteArrayView text) {
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t'))
        text = text.sliced(1);
    qsizetype end = 0;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    // Only whole fields: the day, then the hour, the minutes, the seconds.
    if (end != 8 && end != 10 && end != 12 && end != 14)
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The digit run has already been measured, so these reads cannot fail and their results are
    // not checked.
    digits(text, 0, 4, year);
    digits(text, 4, 2, month);
    digits(text, 6, 2, day);
    if (end >= 10)
        digits(text, 8, 2, hour);
    if (end >= 12)
        digits(text, 10, 2, minute);
    if (end >= 14)
        digits(text, 12, 2, second);
    // Allowing second = 60 lets a leap second through.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    qint64 utc = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;

    // Anything after the digits must be blanks, a zone, or nothing; a stray letter makes the time
    // unreadable.
    QByteArrayView rest = text.sliced(end);
    while (!rest.isEmpty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest = rest.sliced(1);
    while (!rest.isEmpty() &&
           (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\n' || rest.back() == '\r'))
        rest.chop(1);
    if (rest.isEmpty())
        return utc;
    // "+0100", "-0530"; also "+01:00", which some sources write.
    const char sign = rest.front();
    if (sign != '+' && sign != '-')
        return std::nullopt;
    int hours = 0, minutes = 0;
    // The empty branches only accept a form; hours and minutes are already filled in by digits.
    if (rest.size() == 5 && digits(rest, 1, 2, hours) && digits(rest, 3, 2, minutes)) {
    } else if (rest.size() == 6 && rest[3] == ':' && digits(rest, 1, 2, hours) &&
               digits(rest, 4, 2, minutes)) {
    } else {
        return std::nullopt;
    }
    if (hours > 14 || minutes > 59)
        return std::nullopt;
    const qint64 offset = hours * 3600 + minutes * 60;
    // A local time ahead of UTC is turned back: "20240101120000 +0100" gives 11:00 UTC, and
    // "-0530" adds 5.5 hours.
    utc += sign == '+' ? -offset : offset;
    return utc;
}

} // namespace koru42
