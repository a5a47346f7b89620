/*
 * Turns a get_series_info JSON answer into a sorted list of episodes with playable stream
 * addresses. parseSeriesInfo first gathers the episode groups. When "episodes" is an object, each
 * group is keyed by a season. When it is an array, the groups have no key. It then walks each
 * group's entries, filling in season, episode number, title, address, picture and duration, and
 * finally sorts by season and episode. numberOf and webImageOf smooth out the loosely typed JSON
 * fields.
 */
#include "SeriesInfoParsing.h"

#include "StreamAddress.h"
#include "XtreamParsing.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace koru42 {

namespace {

// Season and episode numbers: numbers are truncated, texts read as whole numbers.
std::optional<qint64> numberOf(const JsonValue& value) {
    // A finite number such as 3.9 becomes 3; NaN or infinity gives no value instead of reaching
    // the integer cast.
    if (const auto n = value.number())
        return std::isfinite(*n) ? std::optional<qint64>(qint64(std::trunc(*n))) : std::nullopt;
    // Otherwise a text such as "4" is read as a whole number; any other value gives nothing.
    const auto text = textOf(value);
    return text ? parseWholeNumber(*text) : std::nullopt;
}

// An episode's picture: fetched from the web only, never read from files.
std::optional<QString> webImageOf(const JsonValue& value) {
    auto address = textOf(value);
    // A text that is not a web address is dropped, so the caller moves on to its next candidate
    // field.
    if (address && !isWebAddress(QByteArrayView(address->toUtf8())))
        address.reset();
    return address;
}

} // namespace

SeriesInfo parseSeriesInfo(const JsonValue& json, const QString& base, const QString& password,
                           const QString& username) {
    SeriesInfo info;
    // Any answer that is not an object gives an empty SeriesInfo rather than an error.
    if (!json.isObject())
        return info;
    const QString prefix = (base.endsWith(u'/') ? base.chopped(1) : base) + QLatin1String("/series/") +
                           encodeAddressComponent(username) + u'/' + encodeAddressComponent(password) + u'/';

    // Each group pairs the season taken from its key, when there is one, with the JSON list of its
    // episodes.
    QList<std::pair<std::optional<qint64>, JsonValue>> groups;
    const JsonValue episodes = json["episodes"];
    if (episodes.isObject()) {
        episodes.forEachField([&](std::string_view key, const JsonValue& group) {
            // An object key "2" becomes season 2; a key that is not a whole number gives no
            // season.
            groups.append({parseWholeNumber(QString::fromUtf8(key.data(), qsizetype(key.size()))), group});
        });
    } else if (episodes.isArray()) {
        // Array groups carry no season, so their episodes use their own season field or fall back
        // to 1.
        episodes.forEach([&](const JsonValue& group) { groups.append({std::nullopt, group}); });
    }

    // Counts the episodes seen so far in each season; it numbers entries that have no episode_num.
    QHash<qint64, qint64> perSeason;
    for (const auto& pair : groups) {
        const std::optional<qint64> seasonKey = pair.first; // a plain variable: lambdas may capture it
        pair.second.forEach([&](const JsonValue& e) {
            if (!e.isObject())
                return;
            const auto id = textOf(e["id"]);
            // Entries without a textual id are skipped, since the id is part of the stream
            // address.
            if (!id)
                return;
            const JsonValue details = e["info"];
            Episode episode;
            // The season comes from the entry, else from the group key, else it is 1.
            episode.season = numberOf(e["season"]).value_or(seasonKey.value_or(1));
            const qint64 collected = perSeason.value(episode.season);
            // Without episode_num the count so far plus one is used: two earlier entries in season
            // 1 make this one episode 3. The count advances even when episode_num is given.
            episode.episode = numberOf(e["episode_num"]).value_or(collected + 1);
            perSeason.insert(episode.season, collected + 1);
            const QString extension = textOf(e["container_extension"]).value_or(QStringLiteral("mp4"));
            // A missing title is built from the episode number.
            episode.title = textOf(e["title"]).value_or(QStringLiteral("Folge %1").arg(episode.episode));
            // Id "123" with extension "mkv" gives the prefix followed by "123.mkv"; without
            // container_extension the suffix is ".mp4".
            episode.url = prefix + *id + u'.' + extension;
            if (details.isObject()) {
                // movie_image is preferred; cover_big is tried only when movie_image is absent or
                // not a web address.
                episode.image = webImageOf(details["movie_image"]);
                if (!episode.image)
                    episode.image = webImageOf(details["cover_big"]);
                episode.duration = textOf(details["duration"]);
            }
            info.episodes.append(std::move(episode));
        });
    }
    // stable_sort keeps the answer's own order among episodes with the same season and number.
    std::stable_sort(info.episodes.begin(), info.episodes.end(), [](const Episode& a, const Episode& b) {
        return std::tie(a.season, a.episode) < std::tie(b.season, b.episode);
    });
    return info;
}

} // namespace koru42
