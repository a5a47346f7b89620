#include "CatalogQueries.h"

#include "ItemKey.h"
#include "Locks.h"
#include "NameIndex.h"
#include "SqlConnection.h"
#include "StoreOps.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace koru42 {

namespace {

// Shared filters over media_items, for the row alias `m`. ?1 is the kind's name.
constexpr const char* kNotHiddenByCategory =
    "(m.category_id IS NULL OR m.category_id NOT IN (SELECT id FROM categories WHERE kind = ?1 AND name IN "
    "(SELECT name FROM hidden_categories WHERE kind = ?1)))";
// Hidden channels are found by key once per statement and then excluded by row id, so the page
// indexes need not carry the long key text: a catalog import builds them in far less time.
constexpr const char* kChannelVisible =
    "m.id NOT IN (SELECT hm.id FROM hidden_channels h CROSS JOIN media_items hm ON hm.item_key = "
    "h.item_key)";

// Parameters of every page and count statement, bound by position: kind, category id, scope.
// `lookup` is "+" to keep the planner from serving the kind or category test from an index, where
// the statement reaches its rows another way.
QByteArray listCondition(bool byCategory, bool kindAlways, const char* lookup = "") {
    if (byCategory) {
        // With both tests, the category is the narrower index.
        return kindAlways ? "+m.kind = ?1 AND m.category_id = ?2" : QByteArray(lookup) + "m.category_id = ?2";
    }
    return QByteArray(lookup) + "m.kind = ?1 AND " + kNotHiddenByCategory;
}

QByteArray pageCondition(MediaKind kind, bool byCategory, bool kindAlways) {
    QByteArray where = listCondition(byCategory, kindAlways);
    if (kind == MediaKind::live)
        where += QByteArray(" AND ") + kChannelVisible;
    return where + " AND " + notLockedSql();
}

QByteArray pageOrder(SortMode sort) {
    // The trailing id only makes rows equal under the chosen terms page consistently. Each order
    // matches a page index column for column (rowid last), so an all-entries page never sorts.
    switch (sort) {
    case SortMode::Provider:
        return "playlist_id ASC, sort_index ASC, id ASC";
    case SortMode::Az:
        return "name_normalized ASC, id ASC";
    case SortMode::Za:
        return "name_normalized DESC, id DESC";
    case SortMode::Newest:
        return "added DESC NULLS LAST, CAST(external_id AS INTEGER) DESC, id ASC";
    case SortMode::Rating:
        return "rating DESC NULLS LAST, name_normalized ASC, id ASC";
    }
    return "id ASC";
}

// Left to itself the planner walks the smaller items_by_kind for the provider order and reads every
// skipped row from the table to test the hiding filters; the page index holds those columns, which
// halves the cost of a far page. It always exists: the store creates it at every open.
QByteArray providerIndex(bool byCategory) {
    return byCategory ? QByteArray() : QByteArray(" INDEXED BY items_page_provider");
}

// The live provider order: channels placed in scope ?3 first by position, the rest in import order.
// A position per row as a subquery would force sorting the whole list, so the placed channels and the
// others are two arms merged by SQLite. The first two sort keys separate the arms: null in the placed
// arm, and in the other arm a column the condition pins to one value (kind or category id), so that
// arm keeps the index order. channel_order's primary key gives a row at most one position, as before.
QByteArray scopedProviderPage(bool byCategory) {
    const QByteArray pinned = byCategory ? "m.category_id" : "m.kind";
    // The placed arm finds its rows by item key, not by reading the whole kind or category.
    const QByteArray placedWhere = listCondition(byCategory, false, "+") + QByteArray(" AND ") +
                                   kChannelVisible + " AND " + notLockedSql();
    // The other arm: visible and not placed, tested as one lookup among the rows of both key sets.
    const QByteArray otherWhere =
        listCondition(byCategory, false) +
        " AND m.id NOT IN (SELECT hm.id FROM (SELECT item_key FROM hidden_channels "
        "UNION ALL SELECT item_key FROM channel_order WHERE scope = ?3) k CROSS JOIN "
        "media_items hm ON hm.item_key = k.item_key) AND " +
        notLockedSql();
    return "SELECT m.*, NULL AS arm_, c.position AS pos_ FROM channel_order c CROSS JOIN media_items m ON "
           "m.item_key = c.item_key WHERE c.scope = ?3 AND " +
           placedWhere + " UNION ALL SELECT m.*, " + pinned + ", " + pinned + " FROM media_items m" +
           providerIndex(byCategory) + " WHERE " + otherWhere +
           " ORDER BY arm_, pos_, playlist_id, sort_index, id LIMIT ?4 OFFSET ?5";
}

// All entries of a kind by rating: the rated ones from their own (partial) index, then the unrated
// ones in name order from the name index, which also holds the rating (descending order puts the
// NULLs last by itself). Two arms merged by SQLite, each already in order; they pass on only index
// columns, so skipped rows are never read from the table, and the page's rows are fetched by id.
// Most lists rate few entries or none; an index of the rated ones alone is far quicker to build
// after an import.
QByteArray ratingPage(MediaKind kind) {
    const QByteArray where = pageCondition(kind, false, false);
    const QByteArray columns = "SELECT m.id, m.rating, m.name_normalized FROM media_items m INDEXED BY ";
    return "SELECT m.* FROM (" + columns + "items_page_rating WHERE " + where +
           " AND m.rating IS NOT NULL UNION ALL " + columns + "items_page_name WHERE " + where +
           " AND m.rating IS NULL ORDER BY 2 DESC, 3, 1 LIMIT ?4 OFFSET ?5) p CROSS JOIN media_items m ON "
           "m.id = p.id ORDER BY p.rating DESC, p.name_normalized, p.id";
}

constexpr qsizetype kSearchHitsPerKind = 60;

// The rows of up to one kind's search hits, by id; unbound places are NULL and match nothing.
// The last column says whether the lock lets the entry show.
QByteArray rowsByIds() {
    QByteArray sql = "SELECT m.*, " + notLockedSql() + " FROM media_items m WHERE m.id IN (?1";
    for (qsizetype i = 2; i <= kSearchHitsPerKind; ++i)
        sql += ", ?" + QByteArray::number(i);
    return sql + ')';
}

QString lowerAscii(QString text) {
    for (QChar& ch : text) {
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    }
    return text;
}

QList<MediaItem> readItems(SqlStatement& stmt) {
    QList<MediaItem> items;
    while (stmt.step())
        items.append(readMediaItem(stmt));
    return items;
}

} // namespace

namespace ops {

std::optional<QString> categoryName(SqlConnection& c, std::optional<qint64> categoryId) {
    if (!categoryId)
        return std::nullopt;
    auto stmt = c.prepare("SELECT name FROM categories WHERE id = ?1");
    stmt.bindAll(*categoryId);
    if (!stmt.step())
        return std::nullopt;
    return stmt.text(0);
}

QList<MediaItem> itemsPage(SqlConnection& c, MediaKind kind, int offset, int limit,
                           std::optional<qint64> categoryId, SortMode sort) {
    // Only the live provider order reads channel positions; the scope follows the category's name.
    const bool scoped = kind == MediaKind::live && sort == SortMode::Provider;
    const QString scope = scoped ? CatalogStore::channelScope(categoryName(c, categoryId)) : QString();
    const QByteArray sql =
        scoped ? scopedProviderPage(categoryId.has_value())
        : sort == SortMode::Rating && !categoryId
            ? ratingPage(kind)
            : "SELECT m.* FROM media_items m" +
                  (sort == SortMode::Provider ? providerIndex(categoryId.has_value()) : QByteArray()) +
                  " WHERE " + pageCondition(kind, categoryId.has_value(), false) + " ORDER BY " +
                  pageOrder(sort) + " LIMIT ?4 OFFSET ?5";
    auto stmt = c.prepare(sql);
    stmt.bindAll(mediaKindName(kind), categoryId, scope, limit, offset);
    return readItems(stmt);
}

int countItems(SqlConnection& c, MediaKind kind, std::optional<qint64> categoryId) {
    QByteArray sql;
    if (categoryId) {
        sql = "SELECT COUNT(m.id) FROM media_items m WHERE " + pageCondition(kind, true, true);
    } else {
        // All rows of the kind, less those in hidden categories (read through the category-and-kind
        // index), less the hidden channels among the rest (found by key): no row of the kind is
        // tested one by one. Category ids are never null and a hidden channel's key is unique, so
        // each subtracted row is counted once.
        sql = "SELECT (SELECT COUNT(id) FROM media_items WHERE kind = ?1) - (SELECT COUNT(id) FROM "
              "media_items WHERE kind = ?1 AND category_id IN (SELECT id FROM categories WHERE kind = ?1 AND "
              "name IN (SELECT name FROM hidden_categories WHERE kind = ?1)))";
        if (kind == MediaKind::live)
            sql += QByteArray(" - (SELECT COUNT(m.id) FROM hidden_channels h CROSS JOIN media_items m ON "
                              "m.item_key = h.item_key WHERE +m.kind = ?1 AND ") +
                   kNotHiddenByCategory + ")";
        // Less the locked ones still counted: only the entries of locked categories and the locked
        // entries are looked at, each once, and the rule itself decides.
        sql += QByteArray(" - (SELECT COUNT(m.id) FROM media_items m WHERE m.id IN (SELECT lm.id FROM "
                          "locked_categories lk CROSS JOIN categories lc ON lc.kind = lk.kind AND lc.name = "
                          "lk.name CROSS JOIN media_items lm ON lm.category_id = lc.id WHERE lk.kind = ?1 "
                          "UNION SELECT lm.id FROM locked_entries le CROSS JOIN media_items lm ON "
                          "lm.item_key = le.item_key) AND +m.kind = ?1 AND ") +
               kNotHiddenByCategory + (kind == MediaKind::live ? QByteArray(" AND ") + kChannelVisible : "") +
               " AND NOT " + notLockedSql() + ")";
    }
    auto stmt = c.prepare(sql);
    if (categoryId)
        stmt.bindAll(mediaKindName(kind), *categoryId);
    else
        stmt.bindAll(mediaKindName(kind));
    return stmt.step() && !stmt.isNull(0) ? int(stmt.int64(0)) : 0;
}

QHash<qint64, int> liveCountsByPlaylist(SqlConnection& c) {
    QHash<qint64, int> out;
    auto stmt =
        c.prepare("SELECT playlist_id, COUNT(id) FROM media_items WHERE kind = 'live' GROUP BY playlist_id");
    while (stmt.step())
        out.insert(stmt.int64(0), int(stmt.int64(1)));
    return out;
}

int providerIndexOf(SqlConnection& c, const MediaItem& item) {
    const QList<MediaItem> list = itemsPage(c, item.kind, 0, 1048576, item.categoryId);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == item.id)
            return int(i);
    }
    return 0;
}

ListPlace placeInList(SqlConnection& c, MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
                      const QString& key, int hint) {
    ListPlace place{categoryId, std::max(hint, 0), 0, false};
    if (categoryId && !categoryName(c, categoryId)) {
        // A re-import replaced the category row; the entry's own row names the new one.
        if (const std::optional<MediaItem> item = itemByKey(c, key))
            place.categoryId = item->categoryId;
    }
    // Mostly the list is as it was: one row at the old place tells.
    const QList<MediaItem> atHint = itemsPage(c, kind, place.index, 1, place.categoryId, sort);
    if (!atHint.isEmpty() && favoriteKey(atHint.first()) == key) {
        place.present = true;
        place.count = countItems(c, kind, place.categoryId);
        return place;
    }
    const QList<MediaItem> list = itemsPage(c, kind, 0, 1048576, place.categoryId, sort);
    place.count = int(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (favoriteKey(list[i]) == key) {
            place.index = int(i);
            place.present = true;
            break;
        }
    }
    return place;
}

QList<Category> categoriesWithItems(SqlConnection& c, MediaKind kind) {
    // A locked category is listed (as a closed chip) while the lock is closed: its last column.
    auto stmt =
        c.prepare("SELECT c.*, NOT EXISTS (SELECT 1 FROM lock_state WHERE open = 1) AND EXISTS (SELECT "
                  "1 FROM locked_categories k WHERE k.kind = c.kind AND k.name = c.name) FROM "
                  "categories c WHERE c.kind = ?1 AND c.name NOT IN (SELECT name FROM "
                  "hidden_categories WHERE kind = ?1) AND EXISTS (SELECT * FROM media_items WHERE "
                  "media_items.category_id = c.id) ORDER BY c.playlist_id, c.sort_index");
    stmt.bindAll(mediaKindName(kind));
    QList<Category> categories;
    while (stmt.step()) {
        Category category = readCategory(stmt);
        category.locked = stmt.int64(stmt.columnCount() - 1) != 0;
        categories.append(std::move(category));
    }
    stmt.reset();
    return applyCategoryOrder(
        std::move(categories), [](const Category& cat) { return cat.name; }, categoryOrder(c, kind));
}

QStringList allCategoryNames(SqlConnection& c, MediaKind kind) {
    // Each name once, at the place of its first category in provider order.
    auto stmt =
        c.prepare("SELECT name FROM (SELECT name, ROW_NUMBER() OVER (ORDER BY playlist_id, sort_index, "
                  "id) AS pos FROM categories WHERE kind = ?1) GROUP BY name ORDER BY MIN(pos)");
    stmt.bindAll(mediaKindName(kind));
    QStringList names;
    while (stmt.step())
        names.append(stmt.text(0));
    stmt.reset();
    return applyCategoryOrder(
        std::move(names), [](const QString& name) { return name; }, categoryOrder(c, kind));
}

QString categoryOrderKey(MediaKind kind) {
    return QStringLiteral("category_order_") + mediaKindName(kind);
}

QStringList categoryOrder(SqlConnection& c, MediaKind kind) {
    const std::optional<QString> stored = readSetting(c, categoryOrderKey(kind));
    if (!stored || stored->isEmpty())
        return {};
    // Anything but an array of texts counts as no order at all.
    const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
    if (!doc.isArray())
        return {};
    QStringList order;
    for (const QJsonValue& value : doc.array()) {
        if (!value.isString())
            return {};
        order.append(value.toString());
    }
    return order;
}

std::optional<MediaItem> itemByKey(SqlConnection& c, const QString& key) {
    const qsizetype bar = key.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return std::nullopt;
    const QString kind = key.left(bar);
    const QString rest = key.mid(bar + 1);
    const QLatin1String namePrefix("name:");
    auto stmt = rest.startsWith(namePrefix)
                    ? c.prepare("SELECT * FROM media_items WHERE kind = ?1 AND name = ?2 LIMIT 1")
                    : c.prepare("SELECT * FROM media_items WHERE kind = ?1 AND (external_id = ?2 OR "
                                "stream_url = ?2) LIMIT 1");
    stmt.bindAll(kind, rest.startsWith(namePrefix) ? rest.mid(namePrefix.size()) : rest);
    if (!stmt.step())
        return std::nullopt;
    return readMediaItem(stmt);
}

QList<SearchHit> search(SqlConnection& c, NameIndex& index, const QString& text) {
    QString cleaned = text;
    // A NUL cannot be typed, and LIKE would read a pattern only up to it: it separates words here.
    cleaned.replace(QLatin1Char('%'), QLatin1Char(' '))
        .replace(QLatin1Char('_'), QLatin1Char(' '))
        .replace(QChar(u'\0'), QLatin1Char(' '));
    const QStringList split = cleaned.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (split.isEmpty())
        return {};
    // LIKE ignores the case of ASCII letters only; so do the words and the names in memory.
    QList<QByteArray> words;
    for (const QString& word : split)
        words.append(lowerAscii(word).toUtf8());

    QSet<QString> hiddenChannels;
    {
        auto stmt = c.prepare("SELECT item_key FROM hidden_channels");
        while (stmt.step())
            hiddenChannels.insert(stmt.text(0));
    }

    // Reading every name from the file took tens of milliseconds when the words were rare; the
    // names in memory take one, and only the entries listed are read.
    index.refresh(c);
    QList<SearchHit> hits;
    for (MediaKind kind : kAllMediaKinds) {
        const QString kindName = mediaKindName(kind);
        QSet<qint64> hiddenCategoryIds;
        {
            auto stmt = c.prepare("SELECT * FROM categories WHERE kind = ?1 AND name IN (SELECT name FROM "
                                  "hidden_categories WHERE kind = ?1)");
            stmt.bindAll(kindName);
            while (stmt.step())
                hiddenCategoryIds.insert(readCategory(stmt).id);
        }
        // One statement for a kind's hits: each statement is a read transaction of its own, and
        // taking the file's lock for every entry cost more than finding them.
        const QList<qint64> ids = index.find(kind, words, kSearchHitsPerKind);
        static const QByteArray rowsSql = rowsByIds();
        auto stmt = c.prepare(rowsSql);
        for (qsizetype i = 0; i < ids.size(); ++i)
            stmt.bind(int(i + 1), ids[i]);
        QHash<qint64, MediaItem> rows;
        QSet<qint64> locked;
        while (stmt.step()) {
            MediaItem item = readMediaItem(stmt);
            if (stmt.int64(stmt.columnCount() - 1) == 0)
                locked.insert(item.id);
            rows.insert(item.id, std::move(item));
        }
        for (qint64 id : ids) {
            SearchHit hit;
            hit.item = rows.take(id);
            hit.locked = locked.contains(id);
            hit.kind = kind;
            hit.hidden =
                (hit.item.categoryId && hiddenCategoryIds.contains(*hit.item.categoryId)) ||
                (kind == MediaKind::live && hit.item.itemKey && hiddenChannels.contains(*hit.item.itemKey));
            hits.append(std::move(hit));
        }
    }
    return hits;
}

} // namespace ops

} // namespace koru42
