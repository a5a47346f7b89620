/*
 * Turns Xtream player-API JSON answers into a channel's short guide, its full stored schedule and
 * a movie's details. Both guide parsers read "epg_listings" the same way: guideTimeOf gives each
 * start and end, decodeMaybeBase64 gives title and description, and an entry missing any of start,
 * end or title is skipped. A stable sort by start follows, so entries with equal starts keep their
 * answer order.
 */
#include "ProgramGuide.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace koru42 {

// A length under one second gives 0. Otherwise, with start 20:00, end 21:00 and now 20:15, the
// result is 900 / 3600 = 0.25; before the start it clamps to 0, after the end to 1.
double EpgEntry::progress(const QDateTime& now) const {
    const qint64 length = start.secsTo(end);
    if (length < 1)
        return 0.0;
    return std::clamp(double(start.secsTo(now)) / double(length), 0.0, 1.0);
}

std::optional<QString> decodeMaybeBase64(const JsonValue& value) {
    const auto text = textOf(value);
    if (!text)
        return std::nullopt;
    // Panels send titles in Base64 or plain, without saying which. Qt's decoder checks length and
    // padding only when "=" is present, so short plain words ("ZDF", "Wissen") would decode into
    // garbage: only whole groups of four that give valid UTF-8 without control characters count.
    if (text->size() % 4 != 0)
        return text;
    // Characters at or above 0x80 are outside the Base64 alphabet, and toLatin1 below would mangle
    // them.
    for (QChar c : *text) {
        if (c.unicode() >= 0x80)
            return text;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return text;
    for (QChar c : result) {
        if (c.category() == QChar::Other_Control && c != u'\n' && c != u'\r' && c != u'\t')
            return text;
    }
    // A decoded text that is only blanks gives nothing, so callers drop an entry whose title
    // decodes that way.
    const QString trimmed = result.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

std::optional<QDateTime> guideTimeOf(const JsonValue& timestamp, const JsonValue& text) {
    // A timestamp that parses as a whole number wins over the date text.
    if (const auto seconds = textOf(timestamp)) {
        if (const auto n = parseWholeNumber(*seconds))
            return QDateTime::fromSecsSinceEpoch(*n);
    }
    if (auto date = textOf(text)) {
        // Only the first blank becomes "T", so "2024-05-01 20:15:00" becomes the ISO form
        // "2024-05-01T20:15:00".
        const qsizetype blank = date->indexOf(u' ');
        if (blank >= 0)
            (*date)[blank] = u'T';
        const QDateTime parsed = QDateTime::fromString(*date, Qt::ISODateWithMs);
        // A text that carries an offset is converted to local time, so both kinds of text compare
        // alike.
        if (parsed.isValid())
            return parsed.toLocalTime();
    }
    return std::nullopt;
}

QList<EpgEntry> parseShortEpg(const JsonValue& json, const QDateTime& now) {
    QList<EpgEntry> out;
    const JsonValue listings = json["epg_listings"];
    listings.forEach([&](const JsonValue& e) {
        if (!e.isObject())
            return;
        const auto start = guideTimeOf(e["start_timestamp"], e["start"]);
        // "end" and "stop" name the same time; an empty or null one counts as missing.
        const JsonValue endText = textOf(e["end"]) ? e["end"] : e["stop"];
        const auto end = guideTimeOf(e["stop_timestamp"], endText);
        const auto title = decodeMaybeBase64(e["title"]);
        if (!start || !end || !title)
            return;
        out.append({*title, *start, *end, decodeMaybeBase64(e["description"])});
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const EpgEntry& a, const EpgEntry& b) { return a.start < b.start; });
    // Entries whose end is at or before now are dropped after sorting.
    out.removeIf([&now](const EpgEntry& e) { return !(e.end > now); });
    return out;
}

QList<CatchupProgramme> parseSimpleDataTable(const JsonValue& json) {
    QList<CatchupProgramme> out;
    json["epg_listings"].forEach([&](const JsonValue& e) {
        if (!e.isObject())
            return;
        const auto start = guideTimeOf(e["start_timestamp"], e["start"]);
        const JsonValue endText = textOf(e["end"]) ? e["end"] : e["stop"];
        const auto end = guideTimeOf(e["stop_timestamp"], endText);
        const auto title = decodeMaybeBase64(e["title"]);
        // Unlike parseShortEpg, an entry whose end is not after its start is dropped as well.
        if (!start || !end || !title || *end <= *start)
            return;
        const std::optional<qint64> archive = wholeNumberOf(e["has_archive"]);
        // A missing or unreadable has_archive counts as no archive; any non-zero number marks one.
        out.append({start->toSecsSinceEpoch(), end->toSecsSinceEpoch(), *title,
                    decodeMaybeBase64(e["description"]), archive.value_or(0) != 0});
    });
    std::stable_sort(out.begin(), out.end(),
                     [](const CatchupProgramme& a, const CatchupProgramme& b) { return a.start < b.start; });
    return out;
}

VodInfo parseVodInfo(const JsonValue& json) {
    VodInfo out;
    const JsonValue info = json["info"];
    if (!info.isObject())
        return out;
    // "cast" is preferred over "actors", just as "plot" is over "description".
    auto castText = textOf(info["cast"]);
    if (!castText)
        castText = textOf(info["actors"]);
    out.plot = textOf(info["plot"]);
    if (!out.plot)
        out.plot = textOf(info["description"]);
    if (castText) {
        // Splits at commas, semicolons or slashes together with the blanks around them.
        static const QRegularExpression separators(QStringLiteral("\\s*[,;/]\\s*"));
        for (const QString& part : castText->split(separators)) {
            const QString name = part.trimmed();
            // Names past the twentieth are skipped while the loop still runs to the end.
            if (!name.isEmpty() && out.cast.size() < 20)
                out.cast.append(name);
        }
    }
    out.director = textOf(info["director"]);
    out.genre = textOf(info["genre"]);
    out.duration = textOf(info["duration"]);
    out.rating = textOf(info["rating"]);
    if (const auto released = textOf(info["releasedate"]))
        out.year = released->section(u'-', 0, 0);
    else
        out.year = textOf(info["year"]);
    return out;
}

} // namespace koru42
