/*
 * Builds a known catalog in the store for the browse screen tests and provides lookups on it.
 * BrowseCatalog::build replaces every playlist in one store transaction, inserts one playlist with
 * categories and items through insertRow, fills item keys, and records each category id. It then
 * bumps the revision and settles the UI, so screens show the new rows. The free functions read the
 * store or item sources through await, so each one blocks until its query is done.
 */
#pragma once

#include "UiFixture.h"

#include "ItemKey.h"
#include "ItemSource.h"
#include "Playback.h"
#include "SqlConnection.h"
#include "StoreOps.h"
#include "TestRows.h"

#include <QHash>
#include <QVariant>

namespace koru42::test {

// A small catalog in place of the demo, with categories and entries that carry stream addresses
// (to a closed local port: playback starts and fails, which is all these screens decide).
//   live:   Nachrichten (300 channels numbered 100 + position, but none at position 7), Sport,
//           Kino, Doku, Musik (2 each)
//   movie:  Action (3), Drama (2), Komödie (2)
//   series: Krimi: "Ermittler" (no stream of its own: episodes), "Stadtserie" (own stream)
struct BrowseCatalog {
    // Filled by build. Each key is mediaKindName(kind), a slash, and the category name.
    QHash<QString, qint64> categories; // "live/Sport" → id

    static QString stream(const QString& kind, int i) {
        return QStringLiteral("http://127.0.0.1:9/%1/%2.ts").arg(kind).arg(i);
    }

    // The transaction's return value becomes categories once await finishes, and await rethrows
    // any error raised inside the transaction.
    void build(Ui& ui) {
        categories = await(ui.services->store()->transaction([](SqlConnection& c) {
            // Clears all playlists first, so the catalog replaces whatever the store held before.
            c.run("DELETE FROM playlists");
            // Only name, kind and url are set; url is an empty string rather than null, and the
            // other columns take their defaults.
            const qint64 playlist = ops::insertRow(c, "playlists",
                                                   PlaylistsCompanion{.name = QStringLiteral("Test"),
                                                                      .kind = QStringLiteral("m3u"),
                                                                      .url = QString()}
                                                       .columns());
            QHash<QString, qint64> ids;
            // Both counters are shared by the lambdas. sort counts categories across all kinds,
            // and serial counts items across all categories.
            qint64 sort = 0;
            int serial = 0;
            auto category = [&](MediaKind kind, const QString& name) {
                const qint64 id = ops::insertRow(
                    c, "categories",
                    CategoriesCompanion{
                        .playlistId = playlist, .kind = kind, .name = name, .sortIndex = sort++}
                        .columns());
                ids.insert(mediaKindName(kind) + QLatin1Char('/') + name, id);
                return id;
            };
            auto item = [&](MediaKind kind, qint64 categoryId, const QString& name, const QString& url,
                            std::optional<qint64> channel) {
                MediaItemsCompanion row;
                row.playlistId = playlist;
                row.categoryId = categoryId;
                row.kind = kind;
                row.name = name;
                row.nameNormalized = name.toLower();
                row.streamUrl = url;
                row.channelNumber = channel;
                // serial is the sortIndex of this item. Callers pass stream(..., serial) before
                // the call, so the URL number matches: after the 300 news items, "Sport 1" gets
                // live/300.ts and sortIndex 300.
                row.sortIndex = serial++;
                ops::insertRow(c, "media_items", row.columns());
            };
            const qint64 news = category(MediaKind::live, QStringLiteral("Nachrichten"));
            // Names run from "Kanal 000" to "Kanal 299", zero-padded to three digits. Channel
            // numbers run from 100 to 399, except that "Kanal 007" has none.
            for (int i = 0; i < 300; ++i)
                item(MediaKind::live, news, QStringLiteral("Kanal %1").arg(i, 3, 10, QLatin1Char('0')),
                     stream(QStringLiteral("live"), i),
                     i == 7 ? std::nullopt : std::optional<qint64>(100 + i));
            for (const char* name : {"Sport", "Kino", "Doku", "Musik"}) {
                const qint64 id = category(MediaKind::live, QString::fromLatin1(name));
                for (int i = 0; i < 2; ++i)
                    item(MediaKind::live, id, QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(i + 1),
                         stream(QStringLiteral("live"), serial), std::nullopt);
            }
            // Read as UTF-8 because "Komödie" is not ASCII; the live names above are ASCII, so
            // fromLatin1 is enough there.
            const std::pair<const char*, int> movies[] = {{"Action", 3}, {"Drama", 2}, {"Komödie", 2}};
            for (const auto& [name, count] : movies) {
                const qint64 id = category(MediaKind::movie, QString::fromUtf8(name));
                for (int i = 0; i < count; ++i)
                    item(MediaKind::movie, id,
                         QStringLiteral("%1 Film %2").arg(QString::fromUtf8(name)).arg(i + 1),
                         stream(QStringLiteral("movie"), serial), std::nullopt);
            }
            const qint64 krimi = category(MediaKind::series, QStringLiteral("Krimi"));
            // An empty stream URL, not null.
            item(MediaKind::series, krimi, QStringLiteral("Ermittler"), QString(), std::nullopt);
            item(MediaKind::series, krimi, QStringLiteral("Stadtserie"), stream(QStringLiteral("series"), 0),
                 std::nullopt);
            // The item lambda sets no item_key, so keys are filled for the table afterwards,
            // inside the same transaction.
            ops::fillItemKeys(c);
            return ids;
        }));
        // The catalog screens are rebuilt as after an import.
        ui.services->revision()->bump();
        ui.settle();
    }
};

// Returns the first row the query yields for that name. If there is none, it records a non-fatal
// failure and returns an empty MediaItem, so the test can go on.
inline MediaItem itemNamed(Ui& ui, const QString& name) {
    const auto found = await(ui.services->store()->run([name](SqlConnection& c) {
        auto stmt = c.prepare("SELECT * FROM media_items WHERE name = ?1");
        stmt.bindAll(name);
        std::optional<MediaItem> item;
        if (stmt.step())
            item = readMediaItem(stmt);
        return item;
    }));
    EXPECT_TRUE(found.has_value()) << name.toStdString();
    return found.value_or(MediaItem{});
}

inline QStringList favoriteNames(Ui& ui, MediaKind kind) {
    QStringList names;
    for (const MediaItem& item : await(ui.services->store()->userLists().favoriteItems(kind)))
        names << item.name;
    return names;
}

// The names a loaded item source lists, in order.
inline QStringList sourceNames(ItemSource* source) {
    QStringList names;
    // A null source gives an empty list. A position with no item gives an empty string, so the
    // indexes still match the source.
    for (int i = 0; source && i < source->countOrUnknown(); ++i) {
        const auto item = source->itemAt(i);
        names << (item ? item->name : QString());
    }
    return names;
}

// Gives nullptr for a null object, a missing property, or a property that does not hold a QObject
// pointer.
inline QObject* objectProperty(QObject* object, const char* name) {
    return object ? object->property(name).value<QObject*>() : nullptr;
}

} // namespace koru42::test
