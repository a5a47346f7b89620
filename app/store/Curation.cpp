/*
 * Keeps curation state in tables keyed by kind and category name or by item key. Hiding writes
 * hidden_categories and hidden_channels. Ordering writes channel_order per scope string, and the
 * category order as one JSON setting. New-entry detection compares the catalog with seen_entries,
 * hides the unseen rows flagged new, then records them as seen. lastRows takes the highest ids
 * before a refresh, so the second hideNewFromProvider overload looks only at rows written after
 * that point.
 */
#include "Curation.h"

#include "CatalogQueries.h"
#include "SqlConnection.h"
#include "Store.h"
#include "StoreOps.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace koru42 {

namespace ops {

// Each name is its own statement, so a name given twice does no harm: the insert ignores it and
// the delete finds nothing.
void setCategoriesHidden(SqlConnection& c, MediaKind kind, const QStringList& names, bool hidden) {
    const QString kindName = mediaKindName(kind);
    for (const QString& name : names) {
        // OR IGNORE: hiding again keeps the row as it is, new flag included.
        if (hidden)
            c.run("INSERT OR IGNORE INTO hidden_categories (kind, name) VALUES (?1, ?2)", kindName, name);
        else
            c.run("DELETE FROM hidden_categories WHERE kind = ?1 AND name = ?2", kindName, name);
    }
}

void setChannelsHidden(SqlConnection& c, const QStringList& keys, bool hidden) {
    for (const QString& key : keys) {
        // OR REPLACE: hiding a channel by hand confirms it, so its new flag goes back to 0.
        if (hidden)
            c.run("INSERT OR REPLACE INTO hidden_channels (item_key, is_new) VALUES (?1, 0)", key);
        else
            c.run("DELETE FROM hidden_channels WHERE item_key = ?1", key);
    }
}

// A name absent from the result is not hidden. A value is true only while the row still carries
// the is-new flag that hideNewFromProvider set.
QHash<QString, bool> hiddenCategories(SqlConnection& c, MediaKind kind) {
    QHash<QString, bool> hidden;
    auto stmt = c.prepare("SELECT name, is_new FROM hidden_categories WHERE kind = ?1");
    stmt.bindAll(mediaKindName(kind));
    while (stmt.step())
        hidden.insert(stmt.text(0), stmt.int64(1) != 0);
    return hidden;
}

QHash<QString, bool> hiddenChannels(SqlConnection& c) {
    QHash<QString, bool> hidden;
    auto stmt = c.prepare("SELECT item_key, is_new FROM hidden_channels");
    while (stmt.step())
        hidden.insert(stmt.text(0), stmt.int64(1) != 0);
    return hidden;
}

QList<MediaItem> channelsForEditing(SqlConnection& c, std::optional<qint64> categoryId) {
    // The provider order of the live lists, but with hidden channels, so they can be unhidden and placed.
    const QString scope = CatalogStore::channelScope(categoryName(c, categoryId));
    // With a category, the statement takes only that category's live entries. Without one, it
    // takes every live entry that has no category or sits outside the hidden categories, so hidden
    // channels still appear for unhiding. In both cases entries with a saved position come first,
    // and the rest follow in provider order.
    auto stmt = categoryId
                    ? c.prepare("SELECT * FROM media_items WHERE kind = ?1 AND category_id = ?2 ORDER BY "
                                "(SELECT position FROM channel_order WHERE scope = ?3 AND "
                                "channel_order.item_key = media_items.item_key) ASC NULLS LAST, "
                                "playlist_id ASC, sort_index ASC, id ASC")
                    : c.prepare("SELECT * FROM media_items WHERE kind = ?1 AND (category_id IS NULL OR "
                                "category_id NOT IN (SELECT id FROM categories WHERE kind = ?1 AND name IN "
                                "(SELECT name FROM hidden_categories WHERE kind = ?1))) "
                                "ORDER BY (SELECT position FROM channel_order WHERE scope = ?3 AND "
                                "channel_order.item_key = media_items.item_key) ASC NULLS LAST, "
                                "playlist_id ASC, sort_index ASC, id ASC");
    // The same three parameters serve both statements; only the category statement reads ?2.
    stmt.bindAll(mediaKindName(MediaKind::live), categoryId, scope);
    QList<MediaItem> items;
    while (stmt.step())
        items.append(readMediaItem(stmt));
    return items;
}

// Replaces the whole order of one scope. Positions are 0-based indexes into keys, so ["a", "b"]
// stores a at 0 and b at 1. An empty list only clears the scope, which puts channelsForEditing
// back on provider order.
void setChannelOrder(SqlConnection& c, std::optional<qint64> categoryId, const QStringList& keys) {
    const QString scope = CatalogStore::channelScope(categoryName(c, categoryId));
    c.run("DELETE FROM channel_order WHERE scope = ?1", scope);
    auto stmt = c.prepare("INSERT INTO channel_order (scope, item_key, position) VALUES (?1, ?2, ?3)");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        stmt.bindAll(scope, keys[i], qint64(i));
        stmt.run();
        // Resetting lets the one prepared statement be bound again for the next key.
        stmt.reset();
    }
}

void setCategoryOrder(SqlConnection& c, MediaKind kind, const QStringList& names) {
    // Stored as a compact JSON array of names, e.g. ["News","Sport"], under the kind's setting
    // key.
    const QByteArray json = QJsonDocument(QJsonArray::fromStringList(names)).toJson(QJsonDocument::Compact);
    writeSetting(c, categoryOrderKey(kind), QString::fromUtf8(json));
}

void hideNewFromProvider(SqlConnection& c) {
    // A category counts as unseen when no 'cat:' || kind || ':' || name entry exists. OR IGNORE
    // keeps an existing hide and its flag as they are.
    c.run("INSERT OR IGNORE INTO hidden_categories (kind, name, is_new) SELECT DISTINCT kind, name, 1 FROM "
          "categories c WHERE NOT EXISTS (SELECT 1 FROM seen_entries s WHERE s.entry = 'cat:' || c.kind || "
          "':' || c.name)");
    // The live channels' keys as one range of the key index (see markAllSeen).
    c.run("INSERT OR IGNORE INTO hidden_channels (item_key, is_new) SELECT item_key, 1 FROM media_items m "
          "WHERE m.item_key >= 'live|' AND m.item_key < 'live}' AND NOT EXISTS (SELECT 1 FROM seen_entries s "
          "WHERE s.entry = 'ch:' || m.item_key)");
    // This must follow both inserts, because marking first would make every entry look seen and
    // nothing would be hidden.
    markAllSeen(c);
}

void hideNewFromProvider(SqlConnection& c, const RowsAfter& added) {
    // The same rule as the full pass, limited to categories and entries whose ids lie above the
    // marks lastRows took before the refresh wrote anything.
    c.run(
        "INSERT OR IGNORE INTO hidden_categories (kind, name, is_new) SELECT DISTINCT kind, name, 1 FROM "
        "categories c WHERE c.id > ?1 AND NOT EXISTS (SELECT 1 FROM seen_entries s WHERE s.entry = 'cat:' || "
        "c.kind || ':' || c.name)",
        added.categoryId);
    c.run("INSERT OR IGNORE INTO hidden_channels (item_key, is_new) SELECT item_key, 1 FROM media_items m "
          "WHERE m.id > ?1 AND m.kind = 'live' AND NOT EXISTS (SELECT 1 FROM seen_entries s WHERE s.entry = "
          "'ch:' || m.item_key)",
          added.itemId);
    // These run after the hides above have read seen_entries, and they record only the new rows.
    // DISTINCT is needed because several category rows can share a kind and a name.
    c.run("INSERT OR IGNORE INTO seen_entries (entry) SELECT DISTINCT 'cat:' || kind || ':' || name FROM "
          "categories WHERE id > ?1",
          added.categoryId);
    c.run(
        "INSERT OR IGNORE INTO seen_entries (entry) SELECT 'ch:' || item_key FROM media_items WHERE id > ?1 "
        "AND kind = 'live'",
        added.itemId);
}

// Gives 0 for an empty table, so every row written later counts as added. Marks of {12, 340} make
// the refresh examine categories from id 13 and entries from id 341.
RowsAfter lastRows(SqlConnection& c) {
    auto stmt =
        c.prepare("SELECT (SELECT COALESCE(max(id), 0) FROM categories), (SELECT COALESCE(max(id), 0) "
                  "FROM media_items)");
    // The two scalar subqueries always yield exactly one row, so step's result is not checked.
    stmt.step();
    return {stmt.int64(0), stmt.int64(1)};
}

} // namespace ops

} // namespace koru42
