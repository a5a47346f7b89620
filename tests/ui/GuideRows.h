#pragma once

#include "SqlConnection.h"
#include "Store.h"
#include "TestSupport.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace koru42::test {

// One programme of a stored guide; times in UTC seconds.
struct StoredProgramme {
    StoredProgramme(QString title, qint64 start, std::optional<qint64> stop,
                    std::optional<QString> description = std::nullopt)
        : title(std::move(title)), start(start), stop(stop), description(std::move(description)) {}

    QString title;
    qint64 start = 0;
    std::optional<qint64> stop;
    std::optional<QString> description;
};

// Puts a read guide in place for a playlist as a guide read leaves it, in one transaction: a source (its
// generation loaded), one guide channel per live entry named, with its programmes, and the match of
// that entry (by its item key) to its channel. Returns the source's id.
inline qint64 storeGuide(Store& store, qint64 playlistId,
                         const QList<std::pair<QString, QList<StoredProgramme>>>& channels,
                         const QString& url = QStringLiteral("http://guide.example/epg.xml")) {
    return await(store.transaction([=](SqlConnection& c) {
        c.run("INSERT INTO guide_sources (playlist_id, origin, url, position, generation, loaded_at) VALUES "
              "(?1, 'user', ?2, (SELECT COUNT(*) FROM guide_sources WHERE playlist_id = ?1), 1, 0)",
              playlistId, url);
        const qint64 source = c.lastInsertRowId();
        for (const auto& [name, programmes] : channels) {
            c.run("INSERT INTO guide_channels (source_id, generation, channel_id, names) VALUES (?1, 1, ?2, "
                  "?2)",
                  source, name);
            const qint64 channel = c.lastInsertRowId();
            for (const StoredProgramme& p : programmes)
                c.run("INSERT INTO guide_programmes (channel_ref, start, stop, title, description) VALUES "
                      "(?1, ?2, ?3, ?4, ?5)",
                      channel, p.start, p.stop, p.title, p.description);
            c.run(
                "INSERT INTO guide_matches (playlist_id, item_key, channel_ref) SELECT ?1, item_key, ?2 FROM "
                "media_items WHERE playlist_id = ?1 AND name = ?3 AND kind = 'live'",
                playlistId, channel, name);
        }
        return source;
    }));
}

} // namespace koru42::test
