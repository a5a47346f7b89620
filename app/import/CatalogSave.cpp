/*
 * Writes a parsed catalog into the SQLite store and counts the entries a playlist holds.
 * saveCatalog first inserts or updates the playlist row. Then either writeCatalogChanges applies
 * only the difference, or the playlist's stored categories and entries are deleted and written
 * again. In that second path categories come first, then a map from kind and external id to their
 * new row ids, then every entry through one EntryInserter. For catalogs of at least
 * kBulkImportEntries entries the catalog indexes may be dropped before the writes and created
 * again after them.
 */
#include "CatalogSave.h"

#include "CatalogDiff.h"
#include "CatalogRows.h"

#include "ItemKey.h"
#include "M3uParser.h"
#include "Schema.h"
#include "SqlConnection.h"
#include "StoreError.h"

#include <QDateTime>
#include <QHash>

#include <array>

#include <sqlite3.h>

namespace koru42::ops {

namespace {

// Entry count from which saveCatalog weighs dropping and rebuilding the catalog indexes against
// keeping them up to date row by row.
constexpr qsizetype kBulkImportEntries = 20000;

// Turns an empty string into no value, so a blank field counts as absent and the next source is
// tried.
std::optional<QString> nonEmpty(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

qint64 saveCatalog(SqlConnection& c, const SourceConfig& config, const ParsedCatalog& catalog,
                   std::optional<qint64> playlistId, const QString& kindLabel,
                   std::optional<CatalogChanges>* changes) {
    // A blank or whitespace-only configured name falls back to kindLabel; a given name is stored
    // trimmed.
    const QString name = config.name.trimmed().isEmpty() ? kindLabel : config.name.trimmed();
    const bool xtream = config.kind == SourceKind::xtream;
    // Only Xtream sources store an account; every other kind writes no username or password.
    const std::optional<QString> username = xtream ? std::optional(config.username) : std::nullopt;
    const std::optional<QString> password = xtream ? std::optional(config.password) : std::nullopt;
    // The configured EPG address wins; only when it is blank does the address the list itself
    // named apply, and an empty one there also counts as none.
    std::optional<QString> epgUrl = nonEmpty(config.epgUrl.trimmed());
    if (!epgUrl)
        epgUrl = catalog.epgUrl ? nonEmpty(*catalog.epgUrl) : std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    qint64 id = 0;
    if (playlistId) {
        id = *playlistId;
        // The placeholders are numbered, so the id can be passed eighth while ?9 to ?13 follow it
        // in the argument list.
        c.run("UPDATE playlists SET name = ?1, kind = ?2, url = ?3, epg_url = ?4, last_sync = ?5, username = "
              "?6, password = ?7, server_time_zone = ?9, server_utc_offset = ?10, list_etag = ?11, "
              "list_last_modified = ?12, list_hash = ?13 WHERE id = ?8",
              name, sourceKindName(config.kind), config.url.trimmed(), epgUrl, now, username, password, id,
              catalog.serverClock.timeZone, catalog.serverClock.utcOffset, catalog.listEtag,
              catalog.listLastModified, catalog.listHash);
        // No changed row means the id names no playlist; the error stops the save before any
        // category or entry is touched.
        if (c.changes() == 0)
            throw StoreError(SQLITE_NOTFOUND, QStringLiteral("Playlist %1 gibt es nicht mehr.").arg(id));
        // An engaged result from writeCatalogChanges means the difference was written and the save
        // ends here; an empty one falls through to the full replacement below, leaving *changes
        // empty.
        if (changes) {
            *changes = writeCatalogChanges(c, id, catalog);
            if (*changes)
                return id;
        }
    }
    // Large catalogs: building the indexes once beats updating them for every row — unless the other
    // playlists hold more entries than this one brings, whose index entries would be rebuilt too.
    qint64 otherEntries = 0;
    // The count is needed only past the threshold. For a new playlist -1 is bound, so every stored
    // entry counts as another playlist's.
    if (catalog.items.size() >= kBulkImportEntries) {
        auto count = c.prepare("SELECT count(*) FROM media_items WHERE playlist_id IS NOT ?1");
        count.bindAll(playlistId ? *playlistId : qint64(-1));
        count.step();
        otherEntries = count.int64(0);
    }
    // Example: 25000 incoming entries against 10000 stored for other playlists gives bulk; against
    // 30000 the indexes stay and are updated per row.
    const bool bulk = catalog.items.size() >= kBulkImportEntries && otherEntries <= catalog.items.size();
    if (bulk)
        schema::dropCatalogIndexes(c);

    if (playlistId) {
        // When some kinds could not be read, only the readable kinds' entries and categories are
        // deleted, one kind at a time.
        if (!catalog.unreadableKinds.isEmpty()) {
            for (const MediaKind kind : kAllMediaKinds) {
                if (catalog.unreadableKinds.contains(kind))
                    continue;
                c.run("DELETE FROM media_items WHERE playlist_id = ?1 AND kind = ?2", id,
                      mediaKindName(kind));
                c.run("DELETE FROM categories WHERE playlist_id = ?1 AND kind = ?2", id, mediaKindName(kind));
            }
        } else {
            // Without other playlists the whole table goes, which SQLite does without visiting each row.
            if (bulk && otherEntries == 0)
                c.run("DELETE FROM media_items");
            else
                c.run("DELETE FROM media_items WHERE playlist_id = ?1", id);
            // Categories go in both cases, since all of this playlist's categories are written
            // again below.
            c.run("DELETE FROM categories WHERE playlist_id = ?1", id);
        }
    } else {
        c.run(
            "INSERT INTO playlists (name, kind, url, epg_url, last_sync, username, password, "
            "server_time_zone, server_utc_offset, list_etag, list_last_modified, list_hash) VALUES (?1, ?2, "
            "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
            name, sourceKindName(config.kind), config.url.trimmed(), epgUrl, now, username, password,
            catalog.serverClock.timeZone, catalog.serverClock.utcOffset, catalog.listEtag,
            catalog.listLastModified, catalog.listHash);
        // The new row's id owns every category and entry written below.
        id = c.lastInsertRowId();
    }

    {
        qint64 index = 0;
        for (const ParsedCategory& category : catalog.categories) {
            // On a re-import, categories of unreadable kinds are skipped because their stored rows
            // were never deleted; index advances only for written ones, so positions stay
            // contiguous.
            if (playlistId && catalog.unreadableKinds.contains(category.kind))
                continue; // kept as stored
            insertCategory(c, id, category, index++);
        }
    }

    // Entries find their category through this map, built once, not a query per entry.
    QHash<QByteArray, qint64> categoryIds;
    {
        // Reads back every category of the playlist, kept ones included, keyed as
        // "kind|external_id"; categories without an external id stay out of the map, so no entry
        // can link to them.
        auto read = c.prepare("SELECT id, kind, external_id FROM categories WHERE playlist_id = ?1");
        read.bindAll(id);
        while (read.step()) {
            if (const auto external = read.optText(2))
                categoryIds.insert((read.text(1) + u'|' + *external).toUtf8(), read.int64(0));
        }
    }

    // A re-import leaves the unreadable kinds as stored: their rows were not deleted above.
    bool keptKind[3] = {false, false, false};
    // Only a re-import keeps kinds; a new playlist has nothing stored, so every kind is written.
    if (playlistId) {
        for (const MediaKind kind : catalog.unreadableKinds)
            keptKind[int(kind)] = true;
    }
    // keptKind, kindNames and sortIndex are all indexed by int(kind), so kindNames[k] must be
    // item.kind's name for the keys to match those in categoryIds.
    const QByteArray kindNames[3] = {mediaKindName(MediaKind::live).toUtf8(),
                                     mediaKindName(MediaKind::movie).toUtf8(),
                                     mediaKindName(MediaKind::series).toUtf8()};
    EntryInserter entries(c, id);
    // One counter per kind, advanced only for written entries: the third written live entry gets 2
    // * kSortStride.
    qint64 sortIndex[3] = {0, 0, 0};
    QByteArray categoryKey;
    for (const ParsedItem& item : catalog.items) {
        if (isSeparatorName(item.name.view()) || keptKind[int(item.kind)])
            continue;
        const int k = int(item.kind);
        std::optional<qint64> categoryId;
        if (item.categoryExternalId) {
            categoryKey.clear();
            categoryKey.append(kindNames[k]).append('|').append(item.categoryExternalId->view());
            auto it = categoryIds.constFind(categoryKey);
            // An external id with no stored category leaves the entry without a category rather
            // than failing.
            if (it != categoryIds.constEnd())
                categoryId = *it;
        }
        // The same text the store's key expression gives (tested), so fillItemKeys afterwards has
        // nothing left to do instead of rewriting every row.
        entries.add(item, categoryId, sortIndex[k]++ * kSortStride,
                    itemKeyOf(item.kind,
                              item.externalId ? std::optional(item.externalId->view()) : std::nullopt,
                              item.streamUrl.view(), item.name.view()));
    }
    // The inserter is finished before the indexes are created, so the index build comes after its
    // writes.
    entries.finish();
    if (bulk)
        schema::createCatalogIndexes(c);
    return id;
}

// Runs one count query per kind; a kind with no entries gives 0, and each count lands in the slot
// size_t(kind).
std::array<qint64, 3> entryCountsByKind(SqlConnection& c, qint64 playlistId) {
    std::array<qint64, 3> counts{0, 0, 0};
    for (const MediaKind kind : kAllMediaKinds) {
        auto count = c.prepare("SELECT count(*) FROM media_items WHERE playlist_id = ?1 AND kind = ?2");
        count.bindAll(playlistId, mediaKindName(kind));
        count.step();
        counts[size_t(kind)] = count.int64(0);
    }
    return counts;
}

} // namespace koru42::ops
