/*
 * Turns player-API JSON into catalog records: the category list, the entries of one kind with
 * their stream addresses, and the server's clock from server_info. The texts and built addresses
 * of one entry list go into one Utf8Arena that serves the whole list. Elements that are not
 * objects, or that lack the required id (and, for entries, a name), are skipped. A missing
 * optional field leaves its member empty.
 */
#include "XtreamParsing.h"

#include "MemoryAdvice.h"
#include "StreamAddress.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace koru42 {

// toPercentEncoding already keeps letters, digits and "-._~"; the extra set adds ! * ' ( ). So
// "a/b c" becomes "a%2Fb%20c", and a "/" in a password cannot split the path.
QString encodeAddressComponent(const QString& text) {
    // Letters, digits and - _ . ! ~ * ' ( ) stay as they are; everything else is percent-encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

namespace {

// "1", 1, "true" and true say yes; anything else, absence included, says no.
bool isYes(const JsonValue& value) {
    // A whole number, given as a number or as digits, is yes when positive: 2 is yes, 0 and -1 are
    // no. Anything else is yes only for the text "true" in any letter case.
    if (const auto number = wholeNumberOf(value))
        return *number > 0;
    return textOf(value).value_or(QString()).toLower() == u"true";
}

} // namespace

ServerClock parseServerClock(const JsonValue& serverInfo) {
    ServerClock clock;
    clock.timeZone = textOf(serverInfo["timezone"]);
    const std::optional<QString> localText = textOf(serverInfo["time_now"]);
    const std::optional<qint64> utc = wholeNumberOf(serverInfo["timestamp_now"]);
    // Unless both fields are present, utcOffset keeps its default.
    if (localText && utc) {
        // The local wall time read as if it were UTC: the difference is the server's offset.
        QDateTime local = QDateTime::fromString(*localText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (local.isValid()) {
            // Example: time_now "…12:00:00" with timestamp_now equal to 10:00 UTC gives a
            // difference of 7200 seconds, i.e. an offset of +2 h.
            local.setTimeSpec(Qt::UTC);
            // Rounding to the quarter hour absorbs the seconds between the two readings: 7190 /
            // 900 ≈ 7.99, which rounds to 8, giving 7200.
            constexpr double kQuarterHour = 15 * 60;
            const double seconds = double(local.toSecsSinceEpoch() - *utc);
            // Beyond fourteen hours no zone lies: the two fields disagree.
            if (std::abs(seconds) <= 14 * 3600 + kQuarterHour / 2)
                clock.utcOffset = qint64(std::round(seconds / kQuarterHour) * kQuarterHour);
        }
    }
    return clock;
}

QList<ParsedCategory> parseXtreamCategories(MediaKind kind, const JsonValue& json) {
    QList<ParsedCategory> out;
    out.reserve(json.arraySize());
    json.forEach([&](const JsonValue& element) {
        if (!element.isObject())
            return;
        // A category without an id is skipped; one without a name gets a placeholder name.
        const auto id = textOf(element["category_id"]);
        if (!id)
            return;
        out.append({kind, *id, textOf(element["category_name"]).value_or(QStringLiteral("Ohne Namen"))});
    });
    return out;
}

QList<ParsedItem> parseXtreamItems(MediaKind kind, const JsonValue& json, const QString& base,
                                   const QString& password, const QString& username) {
    // The account is encoded once per list. Each address is a prefix + id + "." + extension, e.g.
    // id 42 gives "…/live/user/pass/42.ts".
    const QByteArray user = encodeAddressComponent(username).toUtf8();
    const QByteArray pass = encodeAddressComponent(password).toUtf8();
    const QByteArray livePrefix = base.toUtf8() + "/live/" + user + '/' + pass + '/';
    const QByteArray moviePrefix = base.toUtf8() + "/movie/" + user + '/' + pass + '/';
    Utf8Arena arena;
    const auto address = [&arena](const QByteArray& prefix, const Utf8Text& id, QByteArrayView extension) {
        return arena.add({prefix, id.view(), ".", extension});
    };
    const auto text = [&arena](const JsonValue& value) { return utf8TextOf(value, &arena); };
    // Images are fetched from the web only, never read from files.
    const auto image = [&text](const JsonValue& value) {
        auto address = text(value);
        if (address && !isWebAddress(address->view()))
            address.reset();
        return address;
    };

    QList<ParsedItem> out;
    out.reserve(json.arraySize());
    // The advice covers the whole block reserved up front, one item per array element.
    adviseLargePages(out.data(), out.capacity() * qsizetype(sizeof(ParsedItem)));
    json.forEach([&](const JsonValue& e) {
        if (!e.isObject())
            return;
        // "title" is the fallback name. An element with neither, or without an id, is skipped.
        auto name = text(e["name"]);
        if (!name)
            name = text(e["title"]);
        if (!name)
            return;
        // Series are keyed by series_id; live and movie entries by stream_id.
        auto id = text(kind == MediaKind::series ? e["series_id"] : e["stream_id"]);
        if (!id)
            return;

        // An item is only appended after the name and id checks pass, so skipped elements leave
        // nothing in the list.
        ParsedItem& item = out.emplaceBack();
        item.kind = kind;
        item.name = std::move(*name);
        item.categoryExternalId = text(e["category_id"]);
        switch (kind) {
        case MediaKind::live:
            item.streamUrl = address(livePrefix, *id, "ts");
            item.logoUrl = image(e["stream_icon"]);
            item.channelNumber = wholeNumberOf(e["num"]);
            item.epgId = text(e["epg_channel_id"]);
            item.added = wholeNumberOf(e["added"]);
            // The archive length is read only when the archive flag says yes. 0 or a negative
            // value leaves catchupDays unset, and 5000 becomes 3650.
            if (isYes(e["tv_archive"])) {
                item.catchupMode = CatchupMode::xc;
                // Capped at ten years, which keeps the window's arithmetic far from overflow.
                if (const auto days = wholeNumberOf(e["tv_archive_duration"]); days && *days > 0)
                    item.catchupDays = qint32(std::min<qint64>(*days, 3650));
            }
            break;
        case MediaKind::movie: {
            // "mp4" when missing. The same extension is used in the address and stored as the
            // container.
            Utf8Text extension = text(e["container_extension"]).value_or(Utf8Text("mp4"));
            item.streamUrl = address(moviePrefix, *id, extension.view());
            item.container = std::move(extension);
            item.logoUrl = image(e["stream_icon"]);
            // stream_icon is preferred, with cover as the fallback.
            if (!item.logoUrl)
                item.logoUrl = image(e["cover"]);
            item.description = text(e["plot"]);
            if (!item.description)
                item.description = text(e["description"]);
            item.added = wholeNumberOf(e["added"]);
            break;
        }
        // Series entries get no stream address from this answer.
        case MediaKind::series:
            item.logoUrl = image(e["cover"]);
            item.description = text(e["plot"]);
            // For series, last_modified serves as the added time.
            item.added = wholeNumberOf(e["last_modified"]);
            break;
        }
        // The id is moved only after the address has been built from it.
        item.externalId = std::move(id);
        if (kind != MediaKind::live) {
            if (auto year = releaseYearOf(e, item.name))
                item.year = *year;
            item.genre = text(e["genre"]);
            // A ten-point rating wins. Only without it is rating_5based used, e.g. 3.5 becomes 7.
            item.rating = decimalOf(e["rating"]);
            if (!item.rating) {
                // A five-point rating, brought to the ten-point scale.
                if (const auto five = decimalOf(e["rating_5based"]))
                    item.rating = *five * 2;
            }
        }
    });
    return out;
}

} // namespace koru42
