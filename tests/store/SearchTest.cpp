#include "StoreFixture.h"

#include "CatalogImporter.h"
#include "CatalogNames.h"
#include "CatalogQueries.h"
#include "M3uParser.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace koru42;
using namespace koru42::test;

namespace {

QString hitText(const SearchHit& hit) {
    return QStringLiteral("%1:%2%3").arg(mediaKindName(hit.kind), hit.item.name, hit.hidden ? "*" : "");
}

QStringList hitTexts(const QList<SearchHit>& hits) {
    QStringList out;
    for (const SearchHit& hit : hits)
        out << hitText(hit);
    return out;
}

// Search as first written: per kind one statement over every name, prefix matches ranked first.
QStringList referenceSearch(StoreFixture& f, const QString& text) {
    return await(f.db().run([text](SqlConnection& c) {
        // A dot above after an "i" counts on neither side.
        const QString dotted = QStringLiteral("i\u0307");
        QString cleaned = text;
        cleaned.replace(QLatin1Char('%'), QLatin1Char(' '))
            .replace(QLatin1Char('_'), QLatin1Char(' '))
            .replace(dotted, QStringLiteral("i"));
        const QStringList words = cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QStringList out;
        if (words.isEmpty())
            return out;
        QByteArray sql =
            "SELECT m.id, m.kind, m.name, (m.category_id IN (SELECT id FROM categories WHERE kind = "
            "?1 AND name IN (SELECT name FROM hidden_categories WHERE kind = ?1))) OR (m.kind = "
            "'live' AND m.item_key IN (SELECT item_key FROM hidden_channels)) FROM media_items m "
            "WHERE kind = ?1";
        const QByteArray compared = "replace(name_normalized, 'i' || char(775), 'i')";
        for (qsizetype i = 0; i < words.size(); ++i)
            sql += " AND " + compared + " LIKE ?" + QByteArray::number(i + 3);
        sql += " ORDER BY (" + compared + " LIKE ?2) DESC, name_normalized ASC, id ASC LIMIT 60";
        for (const char* kind : {"live", "movie", "series"}) {
            auto stmt = c.prepare(sql);
            stmt.bindAll(QString::fromLatin1(kind), words.first() + QLatin1Char('%'));
            for (qsizetype i = 0; i < words.size(); ++i)
                stmt.bind(int(i + 3), QString(QLatin1Char('%') + words[i] + QLatin1Char('%')));
            while (stmt.step())
                out << QStringLiteral("%1:%2%3").arg(stmt.text(1), stmt.text(2),
                                                     stmt.int64(3) == 1 ? QStringLiteral("*") : QString());
        }
        return out;
    }));
}

// Names as the store holds them (lower case, folded), with: more than 60 names per kind both starting
// with "st" and only containing it, names equal but for their id, names at the edges of the "st"
// range, folded and unfolded Turkish and German letters, a dotted capital I in its lower-case form,
// emoji, and the characters "%", "_" and "\" within names. Some lie in hidden categories or are
// hidden channels. The series hold empty names and names with ASCII capitals, as rows written by
// hand may: LIKE ignores their case, so the names starting with a word are no longer one range of the
// name order.
void buildNames(StoreFixture& f) {
    f.exec(R"(
INSERT INTO playlists (id, name, kind, url) VALUES (1, 'P1', 'm3u', '');
INSERT INTO categories (id, playlist_id, kind, external_id, name, sort_index) VALUES
  (1, 1, 'live', '1', 'Open', 0), (2, 1, 'live', '2', 'Closed', 1), (3, 1, 'movie', '3', 'Closed', 0);
INSERT INTO hidden_categories (kind, name) VALUES ('live', 'Closed'), ('movie', 'Closed');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 79)
INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id,
                         sort_index)
SELECT 1, CASE WHEN i % 7 = 0 THEN 2 WHEN i % 3 = 0 THEN 1 END, k.kind, k.kind || ' ' || i,
       CASE WHEN i < k.starting THEN printf('st%02d', i % 50) ELSE printf('a st%02d', i) END, '',
       k.kind || i, i
FROM n, (SELECT 'live' AS kind, 75 AS starting UNION ALL SELECT 'movie', 30 UNION ALL SELECT 'series', 0) k;
INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, stream_url, external_id,
                         sort_index) VALUES
  (1, 1, 'live', 'St', 'st', '', 'x1', 0), (1, NULL, 'live', 'S', 's', '', 'x2', 0),
  (1, NULL, 'live', 'Su', 'su', '', 'x3', 0), (1, NULL, 'live', 'St~', 'st~', '', 'x4', 0),
  (1, NULL, 'movie', 'Straße', 'strasse', '', 'x5', 0), (1, 3, 'movie', 'Şahin', 'sahin', '', 'x6', 0),
  (1, NULL, 'movie', 'Şahin raw', 'şahin raw', '', 'x7', 0),
  (1, NULL, 'series', 'İstanbul', 'i̇stanbul', '', 'x8', 0),
  (1, NULL, 'series', 'Istanbul', 'istanbul', '', 'x9', 0),
  (1, NULL, 'live', '📺 Kanal', '📺 kanal', '', 'x10', 0), (1, NULL, 'live', 'Kanal 📺📺', 'kanal 📺📺', '', 'x11', 0),
  (1, NULL, 'movie', '100% Hits', '100% hits', '', 'x12', 0), (1, NULL, 'movie', '1000 Hits', '1000 hits', '', 'x13', 0),
  (1, NULL, 'movie', 'Top_Secret', 'top_secret', '', 'x14', 0), (1, NULL, 'movie', 'Top Secret', 'top secret', '', 'x15', 0),
  (1, NULL, 'movie', 'Topxsecret', 'topxsecret', '', 'x16', 0), (1, NULL, 'series', 'Back\Slash', 'back\slash', '', 'x17', 0),
  (1, NULL, 'series', 'Stadt', 'STADT', '', 'x18', 0), (1, NULL, 'series', 'Empty', '', '', 'x19', 0),
  (1, NULL, 'series', 'Empty 2', '', '', 'x20', 0), (1, NULL, 'series', 'Mixed', 'a Stadt', '', 'x21', 0),
  (1, NULL, 'series', 'Stadt 2', 'stadt zwei', '', 'x22', 0);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 64)
INSERT INTO media_items (playlist_id, kind, name, name_normalized, stream_url, external_id, sort_index)
SELECT 1, 'series', 'Upper ' || i, printf('ST %02d', i % 40), '', 'u' || i, i FROM n;
UPDATE media_items SET item_key = kind || '|' || COALESCE(external_id, NULLIF(stream_url, ''), 'name:' || name);
INSERT INTO hidden_channels (item_key) SELECT item_key FROM media_items WHERE kind = 'live' AND sort_index % 5 = 1;
)");
}

} // namespace

// The ranked search reads only as much of the name index as it lists; it must list what the single
// statement over every name listed, in its order and with its hidden marks.
TEST(Search, EqualsTheSingleStatementOnTrickyNames) {
    StoreFixture f;
    buildNames(f);
    const char* texts[] = {"st",         "ST",         "s",     "st0",     "st 1", "st1 a", "a st",
                           "st~",        "su",         "t",     "strasse", "sa",   "şa",    "i̇s",
                           "is",         "stanbul",    "📺",     "kanal 📺", "📺📺",   "100%",  "100% hits",
                           "top_secret", "top secret", "p_s",   "back\\",  "\\",   "%%",    "_",
                           "zz",         "sT 0 A",     "stadt", "t 3",     "a",    "st 2"};
    for (const char* text : texts) {
        const QString query = QString::fromUtf8(text);
        SCOPED_TRACE(text);
        const QStringList expected = referenceSearch(f, query);
        EXPECT_EQ(hitTexts(await(f.db().catalog().search(query))), expected);
    }
    // The fixture reaches the limit in both parts of a kind.
    EXPECT_EQ(referenceSearch(f, QStringLiteral("st")).size(), 180);
}

namespace {

// A real import of an M3U list with names as providers write them; gives the playlist's id.
qint64 importNames(StoreFixture& f, const QStringList& names,
                   std::optional<qint64> playlistId = std::nullopt) {
    QByteArray list = "#EXTM3U\n";
    for (qsizetype i = 0; i < names.size(); ++i)
        list += "#EXTINF:-1 tvg-id=\"c" + QByteArray::number(i) + "\" group-title=\"G\"," +
                names[i].toUtf8() + "\nhttp://127.0.0.1/live/" + QByteArray::number(i) + ".ts\n";
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.url = QStringLiteral("http://127.0.0.1/list.m3u");
    CatalogImporter importer(f.db());
    return await(importer.importParsed(config, parseM3u(QByteArrayView(list)), {}, playlistId)).playlistId;
}

void rawExec(const QString& path, const QByteArray& sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql.constData(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

} // namespace

// What the user types goes through the name rule before the search, as the search screen does it.
TEST(Search, FindsWhatTheUserTyped) {
    StoreFixture f;
    importNames(f, {"Köln Live", "KÖLN 24", "Koeln Sport", "İstanbul Haber", "Istanbul", "Şahin TV",
                    "SAHIN Film", "ŞAHIN", "Sahne", "📺 Kanal Eins", "Fußball 🏆", "100% Hits", "100 Hits",
                    "Top_Secret", "Top Secret", "TopXSecret", "Kino"});
    const struct {
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"Köln", {"KÖLN 24", "Köln Live"}},
        {"koln", {"KÖLN 24", "Köln Live"}},
        {"İstanbul", {"Istanbul", "İstanbul Haber"}},
        {"istanbul", {"Istanbul", "İstanbul Haber"}},
        {"ISTANBUL haber", {"İstanbul Haber"}},
        {"ŞAHIN", {"ŞAHIN", "SAHIN Film", "Şahin TV"}},
        {"şahin tv", {"Şahin TV"}},
        {"📺", {"📺 Kanal Eins"}},
        {"🏆", {"Fußball 🏆"}},
        {"fussball", {"Fußball 🏆"}},
        // "%" and "_" are no wildcards: "%" alone finds nothing, "_" separates words like a space.
        {"%", {}},
        {"%%", {}},
        {"_", {}},
        {"100%", {"100 Hits", "100% Hits"}},
        {"0%h", {"100 Hits", "100% Hits"}},
        {"top_secret", {"Top Secret", "Top_Secret", "TopXSecret"}},
        {"p_s", {"Koeln Sport", "Top Secret", "Top_Secret", "TopXSecret"}},
        {"k%o", {"Kino", "Koeln Sport", "KÖLN 24", "Köln Live"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QList<SearchHit> hits =
            await(f.db().catalog().search(normalizeName(QString::fromUtf8(c.typed))));
        QStringList names;
        for (const SearchHit& hit : hits)
            names << hit.item.name;
        EXPECT_EQ(names, c.expected);
    }
}

// The search reads names kept in memory; they must follow every change of the catalog, whether they
// are kept up to date ahead of the searches or brought up to date by a search: the demo catalog, an
// import replacing it, a re-import with other names, a change written by another connection, and the
// playlist's deletion.
TEST(Search, FollowsEveryChangeOfTheCatalog) {
    for (const bool ahead : {true, false}) {
        SCOPED_TRACE(ahead ? "kept up to date ahead" : "brought up to date by the search");
        StoreFixture f;
        if (ahead)
            f.db().catalog().prepareSearch();
        qint64 playlist = 0;
        const struct {
            const char* change;
            std::function<void()> make;
            const char* found;
            const char* gone;
        } steps[] = {
            {"demo catalog", [&] { await(f.db().ensureDemoCatalog()); }, "serie", "alt"},
            {"import",
             [&] {
                 playlist = importNames(f, {"Alt Eins", "Kanal Alt"});
             },
             "alt", "serie"},
            {"re-import",
             [&] {
                 importNames(f, {"Neu Eins", "Kanal Neu"}, playlist);
             },
             "neu", "alt"},
            {"other connection",
             [&] {
                 rawExec(f.path(), "UPDATE media_items SET name = 'Drei', name_normalized = 'drei' WHERE "
                                   "name = 'Neu Eins'");
             },
             "drei", "eins"},
            {"playlist deleted", [&] { await(f.db().userLists().deletePlaylist(playlist)); }, "", "kanal"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.change);
            step.make();
            for (const char* text : {"serie", "alt", "neu", "drei", "eins", "kanal"}) {
                const QString query = QString::fromLatin1(text);
                EXPECT_EQ(hitTexts(await(f.db().catalog().search(query))), referenceSearch(f, query)) << text;
            }
            // Each step changes what is found.
            if (*step.found) {
                EXPECT_FALSE(referenceSearch(f, QString::fromLatin1(step.found)).isEmpty());
            }
            EXPECT_TRUE(referenceSearch(f, QString::fromLatin1(step.gone)).isEmpty());
        }
    }
}
