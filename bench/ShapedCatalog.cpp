/*
 * Generates a large synthetic catalog directly in the store through one SqlConnection.
 * buildShapedCatalog inserts one playlist, then for each kind its categories followed by its
 * entries. Names, years, ratings and dates come from an Rng with a fixed seed, so each build
 * produces the same rows. After ops::fillItemKeys has set the item keys, SQL statements pick
 * entries by fixed index patterns to fill hidden lists, channel order, favourites and watch
 * history.
 */
#include "ShapedCatalog.h"

#include "MediaKind.h"
#include "SqlConnection.h"
#include "StoreOps.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace koru42::bench {

namespace {

// Deterministic, so that runs compare.
struct Rng {
    std::uint64_t state;
    // Each call advances the state by a fixed step and mixes it with shifts and multiplications,
    // so the whole sequence depends only on the seed (42 in buildShapedCatalog).
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns 0..n-1 as the remainder of next(); n must be positive.
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

// The accented and dotless letters make generated names exercise lowered and search. The code
// indexes with i % 24 and below(24), so both must match the array size.
const std::array<const char*, 24> kWords{"Müller",   "Şahin", "Öztürk",    "Gülşen", "Straße", "Çiçek",
                                         "İstanbul", "Köln",  "Ağrı",      "Nord",   "Kino",   "Sport",
                                         "Haber",    "Welt",  "Doku",      "Yıldız", "Ärzte",  "Über",
                                         "Fußball",  "Türk",  "Abenteuer", "Krimi",  "Musik",  "Familie"};

// Lower-cases, then spells each listed letter in plain ASCII; "Straße Müller" becomes "strasse
// muller", the form the queries bench searches for with "muller".
QString lowered(const QString& name) {
    // Bench data only needs a stable lower-case form for sorting and search.
    QString out = name.toLower();
    static const std::pair<QChar, const char*> table[] = {{u'ä', "a"}, {u'ö', "o"}, {u'ü', "u"}, {u'ß', "ss"},
                                                          {u'ç', "c"}, {u'ı', "i"}, {u'ş', "s"}, {u'ğ', "g"}};
    for (const auto& [from, to] : table)
        out.replace(from, QLatin1String(to));
    return out;
}

// The first `big` entries go to category 0, and the rest cycle over categories 1..categories-1.
// With big 2000 and 600 categories, entry 1999 goes to 0, 2000 to 1, 2598 to 599 and 2599 back to
// 1.
int categoryOf(int index, int categories, int big) {
    if (index < big)
        return 0;
    return 1 + (index - big) % (categories - 1);
}

} // namespace

void buildShapedCatalog(SqlConnection& c, const Shape& shape) {
    // Logos point at a closed local port: screens try them and fall back, as with a dead image host,
    // without any traffic leaving the machine.
    Rng rng{42};
    c.run("INSERT INTO playlists (name, kind, url, username, password) VALUES ('Bench', 'xtream', "
          "'http://127.0.0.1:8080', 'user', 'pass')");
    const qint64 playlist = c.lastInsertRowId();
    // 35% live, half movies, and series take whatever remains, so the three add up exactly; 300000
    // entries give 105000, 150000 and 45000.
    const int counts[3] = {shape.entries * 35 / 100, shape.entries / 2,
                           shape.entries - shape.entries * 35 / 100 - shape.entries / 2};
    const int categoryCounts[3] = {shape.liveCategories, shape.movieCategories, shape.seriesCategories};

    auto insertCategory =
        c.prepare("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) "
                  "VALUES (?1, ?2, ?3, ?4, ?5)");
    auto insertItem = c.prepare("INSERT INTO media_items (playlist_id, category_id, kind, name, "
                                "name_normalized, logo_url, stream_url, "
                                "external_id, channel_number, sort_index, year, rating, added) VALUES (?1, "
                                "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
                                "?10, ?11, ?12, ?13)");
    qint64 externalId = 1;
    for (int k = 0; k < 3; ++k) {
        const MediaKind kind = kAllMediaKinds[size_t(k)];
        const QString kindName = mediaKindName(kind);
        QList<qint64> categoryIds;
        for (int i = 0; i < categoryCounts[k]; ++i) {
            const QString name =
                QStringLiteral("%1 %2 %3").arg(kindName, QString::fromUtf8(kWords[size_t(i % 24)])).arg(i);
            // External ids are offset by 10000 per kind, so they stay distinct across kinds while
            // a kind has fewer than 10000 categories. sort_index i makes category 0 the big one
            // that categoryOf fills first.
            insertCategory.bindAll(playlist, kindName, QString::number(k * 10000 + i), name, qint64(i));
            insertCategory.run();
            insertCategory.reset();
            categoryIds << c.lastInsertRowId();
        }
        for (int i = 0; i < counts[k]; ++i) {
            // Three random words plus the 1-based index, so names within a kind never repeat even
            // when the words do.
            QString name = QStringLiteral("%1 %2 %3 %4")
                               .arg(QString::fromUtf8(kWords[size_t(rng.below(24))]),
                                    QString::fromUtf8(kWords[size_t(rng.below(24))]),
                                    QString::fromUtf8(kWords[size_t(rng.below(24))]))
                               .arg(i + 1);
            std::optional<QString> year;
            if (kind != MediaKind::live) {
                // Films and series get a year from 1950 to 2024, also appended to the name, such
                // as " (1987)".
                year = QString::number(1950 + rng.below(75));
                name += QStringLiteral(" (") + *year + u')';
            }
            const qint64 id = externalId++;
            const QString stream =
                QStringLiteral("http://127.0.0.1:8080/%1/user/pass/%2.%3")
                    .arg(kindName)
                    .arg(id)
                    .arg(kind == MediaKind::live ? QStringLiteral("ts") : QStringLiteral("mkv"));
            // Because of the short-circuit, live entries never call below(5), so the number of
            // draws per entry differs by kind, and reordering any draw here changes every later
            // value. Other entries lack a rating one time in five and otherwise get 0.0 to 9.9.
            const std::optional<double> rating = kind == MediaKind::live || rng.below(5) == 0
                                                     ? std::nullopt
                                                     : std::optional<double>(rng.below(100) / 10.0);
            // One entry in ten has no added value; the others get a value from 1500000000 to
            // 1699999999.
            const std::optional<qint64> added =
                rng.below(10) == 0 ? std::nullopt : std::optional<qint64>(1500000000 + rng.below(200000000));
            // Only live entries get a channel number, 1-based. sort_index is the 0-based position
            // within the kind, which the selections below key on.
            insertItem.bindAll(
                playlist, categoryIds[categoryOf(i, categoryCounts[k], shape.bigCategorySize)], kindName,
                name, lowered(name), QStringLiteral("http://127.0.0.1:1/logo/%1.png").arg(id), stream,
                QString::number(id), kind == MediaKind::live ? std::optional<qint64>(i + 1) : std::nullopt,
                qint64(i), year, rating, added);
            insertItem.run();
            insertItem.reset();
        }
    }
    // Must run after every entry is inserted and before the statements below, which all select
    // item_key.
    ops::fillItemKeys(c);

    // Every tenth category hidden.
    c.run("INSERT INTO hidden_categories (kind, name) SELECT kind, name FROM categories WHERE sort_index % "
          "10 = 5");
    // Picks live entries with sort_index 7, 207, 407 and so on; 105000 live entries offer 525 of
    // them, which the limit cuts to 500.
    c.run("INSERT INTO hidden_channels (item_key) SELECT item_key FROM media_items WHERE kind = 'live' AND "
          "sort_index % 200 = 7 LIMIT ?1",
          shape.hiddenChannels);
    // Half of the ordered channels in the all-channels list, half in the big live category.
    c.run("INSERT INTO channel_order (scope, item_key, position) SELECT 'all', item_key, 1000 - sort_index "
          "FROM "
          "media_items WHERE kind = 'live' AND sort_index % 300 = 11 LIMIT ?1",
          shape.orderedChannels / 2);
    // Only the big live category (c.sort_index = 0) gets its own order, scoped by its name: every
    // 13th of its entries, at positions equal to their sort_index.
    c.run("INSERT INTO channel_order (scope, item_key, position) SELECT 'cat:' || c.name, m.item_key, "
          "m.sort_index "
          "FROM media_items m JOIN categories c ON c.id = m.category_id WHERE m.kind = 'live' AND "
          "c.sort_index = 0 "
          "AND m.sort_index % 13 = 3 LIMIT ?1",
          shape.orderedChannels / 2);
    // Favourites take every 599th id across all kinds, and row_number numbers their positions 1,
    // 2, 3 and so on separately within each kind.
    c.run(
        "INSERT INTO favorites (item_key, added_at, position) SELECT item_key, 1700000000, row_number() OVER "
        "(PARTITION BY kind ORDER BY id) FROM media_items WHERE id % 599 = 1 LIMIT ?1",
        shape.favorites);
    // Only films and series get history, each at 300000 of 6000000 ms. Adding the id to
    // last_watched gives each row a distinct time.
    c.run("INSERT INTO watch_history (item_key, last_watched, position_ms, duration_ms) SELECT item_key, "
          "1700000000 "
          "+ id, 300000, 6000000 FROM media_items WHERE kind <> 'live' AND id % 397 = 3 LIMIT ?1",
          shape.history);
}

} // namespace koru42::bench
