/*
 * Fills catchup address templates with the times of a programme. expandCatchupTemplate scans the
 * pattern once. It hands text between braces to placeholder and text between "${" and "}" to
 * dollarPlaceholder, and copies whatever neither can replace. placeholder covers plain numbers,
 * spans divided into units, and, through formatTime and timePart, dates written in UTC.
 */
#include "CatchupTemplate.h"

#include <QDateTime>

#include <optional>

namespace koru42 {

namespace {

QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// One letter of a time format, or nothing for a letter that is not one.
std::optional<QString> timePart(QChar letter, const QDateTime& utc) {
    switch (letter.unicode()) {
    case 'Y':
        // The year is zero-padded to four digits, the other parts to two.
        return QStringLiteral("%1").arg(utc.date().year(), 4, 10, QLatin1Char('0'));
    case 'm':
        return twoDigits(utc.date().month());
    case 'd':
        return twoDigits(utc.date().day());
    case 'H':
        return twoDigits(utc.time().hour());
    case 'M':
        return twoDigits(utc.time().minute());
    case 'S':
        return twoDigits(utc.time().second());
    default:
        return std::nullopt;
    }
}

// Each of Y m d H M S is replaced even without a '%', and a '%' is dropped only before one of
// those letters. Example: "%Y-%m-%d" at 0 gives "1970-01-01", while "%x" stays "%x".
QString formatTime(qint64 seconds, QStringView format) {
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    QString out;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'%' && i + 1 < format.size() && timePart(format[i + 1], utc))
            continue;
        out += timePart(c, utc).value_or(QString(c));
    }
    return out;
}

// Positive values round up: 3601 over 60 gives 61. Zero and negative values use C++ division,
// which truncates toward zero: -90 over 60 gives -1.
qint64 dividedRoundingUp(qint64 value, qint64 unit) {
    return value <= 0 ? value / unit : (value + unit - 1) / unit;
}

// The value of one placeholder (the text between the braces), or nothing when it names none.
std::optional<QString> placeholder(QStringView name, const CatchupTimes& t) {
    const qint64 duration = t.end - t.start;
    // Negative when now comes before the start.
    const qint64 offset = t.now - t.start;
    if (name == u"utc")
        return QString::number(t.start);
    if (name == u"utcend")
        return QString::number(t.end);
    if (name == u"lutc")
        return QString::number(t.now);
    if (name == u"duration")
        return QString::number(duration);
    if (name == u"offset")
        return QString::number(offset);
    // A single letter is a date part only if timePart knows it; "{x}" names nothing.
    if (name.size() == 1) {
        if (const auto part = timePart(name[0], QDateTime::fromSecsSinceEpoch(t.start, Qt::UTC)))
            return part;
        return std::nullopt;
    }
    const qsizetype colon = name.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QStringView head = name.first(colon);
    const QStringView argument = name.sliced(colon + 1);
    if (head == u"duration" || head == u"offset") {
        bool ok = false;
        const qint64 unit = argument.toLongLong(&ok);
        // toLongLong accepts a leading '+', so it is refused here to keep "{duration:+60}" as
        // written.
        if (!ok || unit <= 0 || argument.startsWith(u'+'))
            return std::nullopt;
        return QString::number(dividedRoundingUp(head == u"duration" ? duration : offset, unit));
    }
    if (head == u"utc")
        return formatTime(t.start, argument);
    if (head == u"utcend")
        return formatTime(t.end, argument);
    if (head == u"lutc")
        return formatTime(t.now, argument);
    return std::nullopt;
}

std::optional<QString> dollarPlaceholder(QStringView name, const CatchupTimes& t) {
    if (name == u"start")
        return QString::number(t.start);
    if (name == u"end")
        return QString::number(t.end);
    if (name == u"now")
        return QString::number(t.now);
    return std::nullopt;
}

} // namespace

QString expandCatchupTemplate(QStringView pattern, const CatchupTimes& times) {
    QString out;
    out.reserve(pattern.size() + 32);
    qsizetype i = 0;
    while (i < pattern.size()) {
        const bool dollar = pattern[i] == u'$' && i + 1 < pattern.size() && pattern[i + 1] == u'{';
        const qsizetype open = dollar ? i + 1 : i;
        if (pattern[open] == u'{') {
            const qsizetype close = pattern.indexOf(u'}', open + 1);
            // indexOf searches from open + 1, so a found brace always lies after open, and -1
            // means the brace never closes.
            if (close > open) {
                const QStringView name = pattern.sliced(open + 1, close - open - 1);
                const std::optional<QString> value =
                    dollar ? dollarPlaceholder(name, times) : placeholder(name, times);
                if (value) {
                    out += *value;
                    i = close + 1;
                    continue;
                }
                // An unknown plain brace copies only its '{' and moves on one character, so
                // placeholders inside it still expand: "{a{utc}}" with start 5 gives "{a5}".
                if (dollar) {
                    // An unknown ${…} stays whole, braces included.
                    out += pattern.sliced(i, close - i + 1);
                    i = close + 1;
                    continue;
                }
            }
        }
        // Also copies a '$' not followed by '{' and any brace that never closes.
        out += pattern[i];
        ++i;
    }
    return out;
}

} // namespace koru42
