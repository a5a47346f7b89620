/*
 * Turns Xtream player-API listings into parsed categories and items. Each JSON array is walked
 * once, and elements that are not objects or lack an id (or, for items, a name) are dropped
 * without error. Item stream addresses are built from the server base, the percent-encoded user
 * name and password, and the provider id, while every other field goes through the lenient
 * readers, so numbers and text are both accepted.
 */
#include "XtreamParsing.h"

#include <QUrl>

namespace koru42 {

QString encodeAddressComponent(const QString& text) {
    // Letters, digits and - _ . ! ~ * ' ( ) stay as they are; everything else is percent-encoded.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QList<ParsedCategory> parseXtreamCategories(MediaKind kind, const JsonValue& json) {
    QList<ParsedCategory> out;
    out.reserve(json.arraySize());
    json.forEach([&](const JsonValue& element) {
        if (!element.isObject())
            return;
        // An id sent as a number is taken as its text, so 7 becomes "7"; a blank or missing id
        // skips the category.
        const auto id = _str(element["category_id"]);
        if (!id)
            return;
        // A category without a name is still kept, under a fixed fallback name.
        out.append({kind, *id, _str(element["category_name"]).value_or(QStringLiteral("Ohne Namen"))});
    });
    return out;
}

QList<ParsedItem> parseXtreamItems(MediaKind kind, const JsonValue& json, const QString& base,
                                   const QString& password, const QString& username) {
    const QString user = encodeAddressComponent(username);
    const QString pass = encodeAddressComponent(password);
    // Both prefixes are built once per listing; for example user "a b", password "p" and id 42
    // give the base followed by /live/a%20b/p/42.ts.
    const QString livePrefix = base + QLatin1String("/live/") + user + u'/' + pass + u'/';
    const QString moviePrefix = base + QLatin1String("/movie/") + user + u'/' + pass + u'/';

    QList<ParsedItem> out;
    out.reserve(json.arraySize());
    json.forEach([&](const JsonValue& e) {
        if (!e.isObject())
            return;
        auto name = _str(e["name"]);
        if (!name)
            name = _str(e["title"]);
        if (!name)
            return;
        // Series are identified by series_id, live and movie streams by stream_id.
        const auto id = _str(kind == MediaKind::series ? e["series_id"] : e["stream_id"]);
        if (!id)
            return;

        ParsedItem item;
        item.kind = kind;
        item.name = *name;
        item.externalId = id;
        item.categoryExternalId = _str(e["category_id"]);
        switch (kind) {
        case MediaKind::live:
            item.streamUrl = livePrefix + *id + QLatin1String(".ts");
            item.logoUrl = _str(e["stream_icon"]);
            item.channelNumber = _int(e["num"]);
            item.epgId = _str(e["epg_channel_id"]);
            item.added = _int(e["added"]);
            break;
        case MediaKind::movie: {
            // Defaults to mp4 and serves as both the address suffix and the stored container.
            const QString extension = _str(e["container_extension"]).value_or(QStringLiteral("mp4"));
            item.streamUrl = moviePrefix + *id + u'.' + extension;
            item.container = extension;
            item.logoUrl = _str(e["stream_icon"]);
            if (!item.logoUrl)
                item.logoUrl = _str(e["cover"]);
            item.description = _str(e["plot"]);
            if (!item.description)
                item.description = _str(e["description"]);
            item.added = _int(e["added"]);
            break;
        }
        // Series get no stream address here, only cover, plot and last_modified as the added
        // value.
        case MediaKind::series:
            item.logoUrl = _str(e["cover"]);
            item.description = _str(e["plot"]);
            item.added = _int(e["last_modified"]);
            break;
        }
        if (kind != MediaKind::live) {
            item.year = _year(e, item.name);
            item.genre = _str(e["genre"]);
            item.rating = _double(e["rating"]);
            // Example: rating_5based 4.2 becomes 8.4; it is used only when rating gives nothing,
            // which includes a text rating of "0".
            if (!item.rating) {
                // A five-point rating, brought to the ten-point scale.
                if (const auto five = _double(e["rating_5based"]))
                    item.rating = *five * 2;
            }
        }
        out.append(std::move(item));
    });
    return out;
}

} // namespace koru42
