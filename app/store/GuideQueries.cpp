/*
 * Runs the programme guide's SQL on a connection the caller passes in. It stores a playlist's
 * guide sources, loads each source under a numbered generation, matches live entries to guide
 * channels, and answers the programme and reminder reads. startGuideLoad returns the generation a
 * load writes under. The load then ends with commitGuideLoad or abandonGuideLoad, and
 * noteGuideUnchanged records a check that brought nothing new. Every programme read joins through
 * guide_matches by playlist and item key, so it sees only what the last matchGuide wrote.
 */
#include "GuideQueries.h"

#include "CatchupMode.h"
#include "GuideNames.h"
#include "Locks.h"
#include "SqlConnection.h"

#include <QSet>

#include <algorithm>

namespace koru42::ops {

namespace {

// A channel's last programme without an end counts as running for this long after its start.
constexpr qint64 kOpenEndSeconds = 3 * 3600;

// The column order must stay in step with the offsets readProgramme reads; every query here
// selects these columns first and passes 0 as `first`.
constexpr char kProgrammeColumns[] =
    "p.start, p.stop, p.title, p.sub_title, p.description, p.categories, p.icon, p.episode_num";

// Reads the eight programme columns from `first` onward. Categories are stored joined by newlines,
// and empty parts are skipped, so "News\n\nSport" gives two categories. A NULL categories column
// leaves the list empty.
GuideProgrammeInfo readProgramme(const SqlStatement& row, int first) {
    GuideProgrammeInfo p;
    p.start = row.int64(first);
    p.stop = row.optInt64(first + 1);
    p.title = row.text(first + 2);
    p.subTitle = row.optText(first + 3);
    p.description = row.optText(first + 4);
    if (const std::optional<QString> categories = row.optText(first + 5))
        p.categories = categories->split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    p.icon = row.optText(first + 6);
    p.episodeNum = row.optText(first + 7);
    return p;
}

// The stop time is exclusive. Without a stop, the programme counts for under kOpenEndSeconds
// (10800): with start 1000, a `now` of 11799 is running and 11800 is not.
bool runsAt(const GuideProgrammeInfo& p, qint64 now) {
    return p.start <= now && (p.stop ? *p.stop > now : now - p.start < kOpenEndSeconds);
}

// Programmes go before their channels because the subquery finds them through their channel rows;
// in the other order it would find no channels and leave the programmes behind. Every generation
// except `keptGeneration` is removed, so -1 clears all of a source's rows unless a generation is
// -1.
void dropGuideRows(SqlConnection& c, qint64 sourceId, qint64 keptGeneration) {
    c.run("DELETE FROM guide_programmes WHERE channel_ref IN (SELECT id FROM guide_channels WHERE "
          "source_id = ?1 AND generation <> ?2)",
          sourceId, keptGeneration);
    c.run("DELETE FROM guide_channels WHERE source_id = ?1 AND generation <> ?2", sourceId, keptGeneration);
}

// Returns 0 when the source row does not exist.
qint64 playlistOf(SqlConnection& c, qint64 sourceId) {
    auto stmt = c.prepare("SELECT playlist_id FROM guide_sources WHERE id = ?1");
    stmt.bindAll(sourceId);
    return stmt.step() ? stmt.int64(0) : 0;
}

} // namespace

// Existing URLs keep their row, and so their id and generation and with them the loaded guide;
// only origin and position change. Specs with an empty URL, and repeats of a URL already taken,
// are skipped and do not use up a position: specs a, "", a, b store a at 0 and b at 1. Matches are
// not rebuilt here.
void setGuideSources(SqlConnection& c, qint64 playlistId, const QList<GuideSourceSpec>& sources) {
    QHash<QString, qint64> existing;
    {
        auto stmt = c.prepare("SELECT url, id FROM guide_sources WHERE playlist_id = ?1");
        stmt.bindAll(playlistId);
        while (stmt.step())
            existing.insert(stmt.text(0), stmt.int64(1));
    }
    // URLs handled so far; it serves both the duplicate check and the later removal of sources no
    // longer listed.
    QSet<QString> kept;
    int position = 0;
    for (const GuideSourceSpec& source : sources) {
        if (source.url.isEmpty() || kept.contains(source.url))
            continue;
        kept.insert(source.url);
        if (existing.contains(source.url))
            c.run("UPDATE guide_sources SET origin = ?1, position = ?2 WHERE id = ?3", source.origin,
                  position, existing.value(source.url));
        else
            c.run("INSERT INTO guide_sources (playlist_id, origin, url, position) VALUES (?1, ?2, ?3, ?4)",
                  playlistId, source.origin, source.url, position);
        ++position;
    }
    for (auto it = existing.cbegin(); it != existing.cend(); ++it) {
        if (kept.contains(it.key()))
            continue;
        // -1 is passed so that every generation of the removed source goes, the one in use
        // included.
        dropGuideRows(c, it.value(), -1);
        c.run("DELETE FROM guide_sources WHERE id = ?1", it.value());
    }
}

// A missing playlistId binds NULL, so `?1 IS NULL` makes the query return the sources of every
// playlist.
QList<GuideSource> guideSources(SqlConnection& c, std::optional<qint64> playlistId) {
    auto stmt =
        c.prepare("SELECT id, playlist_id, origin, url, generation, etag, last_modified, body_hash, "
                  "checked_at, loaded_at, error FROM guide_sources WHERE ?1 IS NULL OR playlist_id = ?1 "
                  "ORDER BY playlist_id, position");
    stmt.bindAll(playlistId);
    QList<GuideSource> out;
    while (stmt.step()) {
        GuideSource s;
        s.id = stmt.int64(0);
        s.playlistId = stmt.int64(1);
        s.origin = stmt.text(2);
        s.url = stmt.text(3);
        s.generation = stmt.int64(4);
        s.etag = stmt.optText(5);
        s.lastModified = stmt.optText(6);
        s.bodyHash = stmt.optText(7);
        s.checkedAt = stmt.optInt64(8);
        s.loadedAt = stmt.optInt64(9);
        s.error = stmt.optText(10);
        out.append(s);
    }
    return out;
}

// Only live entries count. An id joins the set only when epg_id is not blank, and a name only when
// its key is not empty. archiveDays is the largest catchup_days among entries that have a catchup
// mode, with a NULL day count read as kUnstatedArchiveDays; entries without a mode leave it at 0.
GuideWants guideWants(SqlConnection& c, qint64 playlistId) {
    GuideWants wants;
    auto stmt = c.prepare("SELECT epg_id, name, catchup_mode IS NOT NULL, catchup_days FROM media_items "
                          "WHERE playlist_id = ?1 AND kind = 'live'");
    stmt.bindAll(playlistId);
    while (stmt.step()) {
        if (const std::optional<QString> id = stmt.optText(0); id && !id->trimmed().isEmpty())
            wants.ids.insert(guideIdKey(*id));
        if (const QString key = guideNameKey(stmt.text(1)); !key.isEmpty())
            wants.nameKeys.insert(key);
        if (stmt.int64(2))
            wants.archiveDays = std::max(wants.archiveDays, stmt.optInt64(3).value_or(kUnstatedArchiveDays));
    }
    return wants;
}

// A missing source reads as generation 0, so the load writes under 1. Rows of any generation other
// than the current one are leftovers of a load that never committed or abandoned, and are dropped
// so the new generation starts empty. The reset ends the select before the same connection runs
// the deletes.
qint64 startGuideLoad(SqlConnection& c, qint64 sourceId) {
    auto stmt = c.prepare("SELECT generation FROM guide_sources WHERE id = ?1");
    stmt.bindAll(sourceId);
    const qint64 current = stmt.step() ? stmt.int64(0) : 0;
    stmt.reset();
    dropGuideRows(c, sourceId, current);
    return current + 1;
}

// The generation that was in use until now is dropped here. checked_at and loaded_at both get
// `now`, and the error is cleared. The playlist is then matched again so that the matches point at
// the new channel rows.
void commitGuideLoad(SqlConnection& c, qint64 sourceId, qint64 generation, const GuideValidators& validators,
                     qint64 now) {
    dropGuideRows(c, sourceId, generation);
    c.run("UPDATE guide_sources SET generation = ?1, etag = ?2, last_modified = ?3, body_hash = ?4, "
          "checked_at = ?5, loaded_at = ?5, error = NULL WHERE id = ?6",
          generation, validators.etag, validators.lastModified, validators.bodyHash, now, sourceId);
    matchGuide(c, playlistOf(c, sourceId));
}

// Deletes only the rows of `generation`. It leaves generation, validators and loaded_at as they
// were, so the earlier guide and its matches stay in place.
void abandonGuideLoad(SqlConnection& c, qint64 sourceId, qint64 generation, const QString& error,
                      qint64 now) {
    c.run("DELETE FROM guide_programmes WHERE channel_ref IN (SELECT id FROM guide_channels WHERE "
          "source_id = ?1 AND generation = ?2)",
          sourceId, generation);
    c.run("DELETE FROM guide_channels WHERE source_id = ?1 AND generation = ?2", sourceId, generation);
    c.run("UPDATE guide_sources SET checked_at = ?1, error = ?2 WHERE id = ?3", now, error, sourceId);
}

// COALESCE keeps the stored etag or last_modified when the answer brings none. body_hash,
// loaded_at and the generation are not touched.
void noteGuideUnchanged(SqlConnection& c, qint64 sourceId, const GuideValidators& validators, qint64 now) {
    c.run("UPDATE guide_sources SET etag = COALESCE(?1, etag), last_modified = COALESCE(?2, last_modified), "
          "checked_at = ?3, error = NULL WHERE id = ?4",
          validators.etag, validators.lastModified, now, sourceId);
}

// Only channels of each source's current generation that have at least one programme are
// candidates. An entry is looked up by its epg_id key first, and by its name key when that finds
// nothing.
void matchGuide(SqlConnection& c, qint64 playlistId) {
    // The sources in their order, so that the first source naming a channel wins.
    QHash<QString, qint64> byId;
    QHash<QString, qint64> byName;
    {
        auto stmt = c.prepare(
            "SELECT gc.id, gc.channel_id, gc.names FROM guide_channels gc JOIN guide_sources s ON s.id = "
            "gc.source_id AND gc.generation = s.generation WHERE s.playlist_id = ?1 AND EXISTS (SELECT 1 "
            "FROM "
            "guide_programmes p WHERE p.channel_ref = gc.id) ORDER BY s.position, gc.id");
        stmt.bindAll(playlistId);
        while (stmt.step()) {
            const qint64 ref = stmt.int64(0);
            byId.insert(guideIdKey(stmt.text(1)), ref);
            // Later entries must not displace earlier ones: insert only new keys.
            for (const QString& name : stmt.text(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QString key = guideNameKey(name);
                if (!key.isEmpty() && !byName.contains(key))
                    byName.insert(key, ref);
            }
        }
    }
    // The old matches are cleared before the early return, so a playlist without any usable guide
    // channel ends with no matches.
    c.run("DELETE FROM guide_matches WHERE playlist_id = ?1", playlistId);
    // Every row read adds to byId, so an empty byId means no candidate channel at all.
    if (byId.isEmpty())
        return;
    auto items = c.prepare("SELECT item_key, epg_id, name FROM media_items WHERE playlist_id = ?1 AND kind = "
                           "'live' AND item_key IS NOT NULL");
    items.bindAll(playlistId);
    auto insert = c.prepare("INSERT OR IGNORE INTO guide_matches (playlist_id, item_key, channel_ref) VALUES "
                            "(?1, ?2, ?3)");
    while (items.step()) {
        std::optional<qint64> ref;
        if (const std::optional<QString> id = items.optText(1); id && !id->trimmed().isEmpty())
            if (auto it = byId.constFind(guideIdKey(*id)); it != byId.cend())
                ref = it.value();
        // The name is also tried when the entry has an epg_id that no channel carries.
        if (!ref) {
            if (auto it = byName.constFind(guideNameKey(items.text(2))); it != byName.cend())
                ref = it.value();
        }
        if (!ref)
            continue;
        insert.bindAll(playlistId, items.utf8(0).toByteArray(), *ref);
        insert.run();
        // Resetting lets the one prepared insert be bound again for the next entry.
        insert.reset();
    }
}

// Two seeks: the latest programme starting at or before `now`, kept only if it still runs, and the
// first one starting after `now`. The two are independent. With 10:00–11:00 and 12:00 at 11:30,
// `now` stays empty and `next` is the 12:00 programme.
GuideNowNext guideNowNext(SqlConnection& c, qint64 playlistId, const QString& itemKey, qint64 now) {
    GuideNowNext result;
    auto before = c.prepare(QByteArray("SELECT ") + kProgrammeColumns +
                            " FROM guide_matches m JOIN guide_programmes p ON p.channel_ref = m.channel_ref "
                            "WHERE m.playlist_id = ?1 AND m.item_key = ?2 AND p.start <= ?3 "
                            "ORDER BY p.start DESC LIMIT 1");
    before.bindAll(playlistId, itemKey, now);
    if (before.step()) {
        GuideProgrammeInfo p = readProgramme(before, 0);
        if (runsAt(p, now))
            result.now = std::move(p);
    }
    auto after = c.prepare(QByteArray("SELECT ") + kProgrammeColumns +
                           " FROM guide_matches m JOIN guide_programmes p ON p.channel_ref = m.channel_ref "
                           "WHERE m.playlist_id = ?1 AND m.item_key = ?2 AND p.start > ?3 "
                           "ORDER BY p.start LIMIT 1");
    after.bindAll(playlistId, itemKey, now);
    if (after.step())
        result.next = readProgramme(after, 0);
    return result;
}

// One statement is bound again for each id. Ids with no match, or with no programme running at
// `now`, are absent from the result.
QHash<qint64, GuideProgrammeInfo> guideCurrent(SqlConnection& c, const QList<qint64>& itemIds, qint64 now) {
    QHash<qint64, GuideProgrammeInfo> out;
    auto stmt = c.prepare(QByteArray("SELECT ") + kProgrammeColumns +
                          " FROM media_items i JOIN guide_matches m ON m.playlist_id = i.playlist_id AND "
                          "m.item_key = i.item_key JOIN guide_programmes p ON p.channel_ref = m.channel_ref "
                          "WHERE i.id = ?1 AND p.start <= ?2 ORDER BY p.start DESC LIMIT 1");
    for (const qint64 id : itemIds) {
        stmt.bindAll(id, now);
        if (stmt.step()) {
            GuideProgrammeInfo p = readProgramme(stmt, 0);
            if (runsAt(p, now))
                out.insert(id, std::move(p));
        }
        stmt.reset();
    }
    return out;
}

// Counts match rows per playlist; playlists without matches are absent.
QHash<qint64, int> guideChannelCounts(SqlConnection& c) {
    QHash<qint64, int> out;
    auto stmt = c.prepare("SELECT playlist_id, count(*) FROM guide_matches GROUP BY playlist_id");
    while (stmt.step())
        out.insert(stmt.int64(0), int(stmt.int64(1)));
    return out;
}

// Example: programmes at 9:00 (stop 10:00), 10:00 and 11:00, with from 9:30 and to 11:00. The
// lower bound is 9:00, and starts below 11:00 give 9:00 and 10:00. 9:00 is kept because it ends at
// 10:00, after 9:30.
QHash<qint64, QList<GuideCell>> guideWindow(SqlConnection& c, const QList<qint64>& itemIds, qint64 from,
                                            qint64 to) {
    QHash<qint64, QList<GuideCell>> out;
    // The lower bound is the start of the programme running at `from` (or `from` itself): both bounds
    // are on the primary key, so each entry costs two seeks and a short range.
    auto stmt = c.prepare("SELECT p.start, p.stop, p.title FROM media_items i JOIN guide_matches m ON "
                          "m.playlist_id = i.playlist_id AND m.item_key = i.item_key JOIN guide_programmes p "
                          "ON p.channel_ref = m.channel_ref WHERE i.id = ?1 AND p.start >= COALESCE((SELECT "
                          "max(q.start) FROM guide_programmes q WHERE q.channel_ref = m.channel_ref AND "
                          "q.start <= ?2), ?2) AND p.start < ?3 ORDER BY p.start");
    for (const qint64 id : itemIds) {
        stmt.bindAll(id, from, to);
        QList<GuideCell> cells;
        while (stmt.step()) {
            GuideCell cell{stmt.int64(0), stmt.optInt64(1), stmt.text(2)};
            // This end is used only for the filter; the cell keeps its missing stop. It drops a
            // lower-bound programme that had already ended by `from`.
            const qint64 end = cell.stop.value_or(cell.start + kOpenEndSeconds);
            if (end > from)
                cells.append(std::move(cell));
        }
        stmt.reset();
        if (!cells.isEmpty())
            out.insert(id, std::move(cells));
    }
    return out;
}

// Finds the programme by its exact start, and returns only the first row if there are several.
std::optional<GuideProgrammeInfo> guideProgramme(SqlConnection& c, qint64 itemId, qint64 start) {
    auto stmt = c.prepare(QByteArray("SELECT ") + kProgrammeColumns +
                          " FROM media_items i JOIN guide_matches m ON m.playlist_id = i.playlist_id AND "
                          "m.item_key = i.item_key JOIN guide_programmes p ON p.channel_ref = m.channel_ref "
                          "WHERE i.id = ?1 AND p.start = ?2");
    stmt.bindAll(itemId, start);
    if (!stmt.step())
        return std::nullopt;
    return readProgramme(stmt, 0);
}

// lastStart is the latest start over the channels any match points at; with no matches, max gives
// NULL and it stays empty. archiveDays is the largest catchup_days over matched live entries with
// a catchup mode, NULL counting as kUnstatedArchiveDays, kept at 0 or more.
GuideReach guideReach(SqlConnection& c) {
    GuideReach reach;
    // Each channel's last start is one seek at the end of its key range.
    auto last = c.prepare("SELECT max((SELECT max(p.start) FROM guide_programmes p WHERE p.channel_ref = "
                          "m.channel_ref)) FROM (SELECT DISTINCT channel_ref FROM guide_matches) m");
    if (last.step())
        reach.lastStart = last.optInt64(0);
    // The deepest archive among the channels with a guide (only they have past programmes to show),
    // found by key from the matches: the archive columns have no index, and a scan of every entry
    // held the worker, and the grid's opening behind it, for a large part of a second.
    auto archive = c.prepare("SELECT max(COALESCE(m.catchup_days, ?1)) FROM guide_matches g CROSS JOIN "
                             "media_items m ON m.item_key = g.item_key AND m.playlist_id = g.playlist_id "
                             "WHERE +m.kind = 'live' AND m.catchup_mode IS NOT NULL");
    archive.bindAll(kUnstatedArchiveDays);
    if (archive.step())
        reach.archiveDays = std::max<qint64>(0, archive.optInt64(0).value_or(0));
    return reach;
}

// INSERT OR REPLACE replaces an existing reminder for the same entry and start instead of failing.
void setGuideReminder(SqlConnection& c, const GuideReminder& r) {
    c.run("INSERT OR REPLACE INTO guide_reminders (playlist_id, item_key, start, stop, title, channel_name) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
          r.playlistId, r.itemKey, r.start, r.stop, r.title, r.channelName);
}

void clearGuideReminder(SqlConnection& c, qint64 playlistId, const QString& itemKey, qint64 start) {
    c.run("DELETE FROM guide_reminders WHERE playlist_id = ?1 AND item_key = ?2 AND start = ?3", playlistId,
          itemKey, start);
}

// A reminder is left out when an entry with its playlist and item key fails notLockedSql. A
// reminder whose entry is gone is still listed.
QList<GuideReminder> guideReminders(SqlConnection& c) {
    QList<GuideReminder> out;
    auto stmt =
        c.prepare("SELECT playlist_id, item_key, start, stop, title, channel_name FROM guide_reminders r "
                  "WHERE NOT EXISTS (SELECT 1 FROM media_items m WHERE m.playlist_id = r.playlist_id AND "
                  "m.item_key = r.item_key AND NOT " +
                  notLockedSql() + ") ORDER BY start, channel_name");
    while (stmt.step())
        out.append({stmt.int64(0), stmt.text(1), stmt.int64(2), stmt.int64(3), stmt.text(4), stmt.text(5)});
    return out;
}

// A stop equal to `now` counts as ended.
void pruneGuideReminders(SqlConnection& c, qint64 now) {
    c.run("DELETE FROM guide_reminders WHERE stop <= ?1", now);
}

} // namespace koru42::ops
