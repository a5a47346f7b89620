/*
 * Keeps parental locks in SQLite, by kind and category name or by item key, and builds the SQL
 * test that queries add to hide locked rows. The open state lives in lock_state and is read inside
 * each query through notLockedSql, while isLocked ignores it. Offering takes two calls:
 * adultCategoriesToOffer lists names neither offered nor locked, then answerOffer records them all
 * as offered and locks the chosen ones.
 */
#include "Locks.h"

#include "AdultNames.h"
#include "SqlConnection.h"

namespace koru42 {

// The alias is pasted into the SQL text unquoted. With no open lock_state row, the row needs an id
// outside the media_items rows keyed in locked_entries, and a category that is NULL or matches no
// locked kind and name; the IS NULL test keeps uncategorised entries, since NULL NOT IN a
// non-empty list is not true.
QByteArray notLockedSql(const char* alias) {
    const QByteArray a(alias);
    return "(EXISTS (SELECT 1 FROM lock_state WHERE open = 1) OR (" + a +
           ".id NOT IN (SELECT lk_m.id FROM locked_entries lk_e CROSS JOIN media_items lk_m ON lk_m.item_key "
           "= "
           "lk_e.item_key) AND (" +
           a + ".category_id IS NULL OR " + a +
           ".category_id NOT IN (SELECT lk_c.id FROM locked_categories lk_k CROSS JOIN categories lk_c ON "
           "lk_c.kind = lk_k.kind AND lk_c.name = lk_k.name))))";
}

namespace ops {

void setCategoriesLocked(SqlConnection& c, MediaKind kind, const QStringList& names, bool locked) {
    const QString kindName = mediaKindName(kind);
    for (const QString& name : names) {
        if (locked)
            c.run("INSERT OR IGNORE INTO locked_categories (kind, name) VALUES (?1, ?2)", kindName, name);
        else
            c.run("DELETE FROM locked_categories WHERE kind = ?1 AND name = ?2", kindName, name);
    }
}

void setEntriesLocked(SqlConnection& c, const QStringList& keys, bool locked) {
    for (const QString& key : keys) {
        if (locked)
            c.run("INSERT OR IGNORE INTO locked_entries (item_key) VALUES (?1)", key);
        else
            c.run("DELETE FROM locked_entries WHERE item_key = ?1", key);
    }
}

QSet<QString> lockedCategories(SqlConnection& c, MediaKind kind) {
    QSet<QString> names;
    auto stmt = c.prepare("SELECT name FROM locked_categories WHERE kind = ?1");
    stmt.bindAll(mediaKindName(kind));
    while (stmt.step())
        names.insert(stmt.text(0));
    return names;
}

QSet<QString> lockedEntries(SqlConnection& c) {
    QSet<QString> keys;
    auto stmt = c.prepare("SELECT item_key FROM locked_entries");
    while (stmt.step())
        keys.insert(stmt.text(0));
    return keys;
}

bool hasLocks(SqlConnection& c) {
    auto stmt = c.prepare("SELECT EXISTS (SELECT 1 FROM locked_categories) OR EXISTS (SELECT 1 FROM "
                          "locked_entries)");
    return stmt.step() && stmt.int64(0) == 1;
}

// Only the two lock tables are emptied; lock_state and offered_categories keep their rows.
void clearLocks(SqlConnection& c) {
    c.run("DELETE FROM locked_categories");
    c.run("DELETE FROM locked_entries");
}

// The category test goes from the entry to its category by id, then matches that category's kind
// and name, the same pairing notLockedSql uses.
bool isLocked(SqlConnection& c, const QString& itemKey) {
    auto stmt = c.prepare(
        "SELECT EXISTS (SELECT 1 FROM locked_entries WHERE item_key = ?1) OR EXISTS (SELECT 1 FROM "
        "media_items m CROSS JOIN categories lc ON lc.id = m.category_id CROSS JOIN locked_categories k ON "
        "k.kind = lc.kind AND k.name = lc.name WHERE m.item_key = ?1)");
    stmt.bindAll(itemKey);
    return stmt.step() && stmt.int64(0) == 1;
}

// The WHERE clause makes setting the current state change no rows; every lock_state row is set
// alike.
void setLocksOpen(SqlConnection& c, bool open) {
    c.run("UPDATE lock_state SET open = ?1 WHERE open <> ?1", qint64(open ? 1 : 0));
}

bool locksOpen(SqlConnection& c) {
    auto stmt = c.prepare("SELECT EXISTS (SELECT 1 FROM lock_state WHERE open = 1)");
    return stmt.step() && stmt.int64(0) == 1;
}

QList<CategoryName> adultCategoriesToOffer(SqlConnection& c) {
    // Each name of a kind once, at the place of its first category in provider order.
    auto stmt = c.prepare(
        "SELECT kind, name FROM (SELECT kind, name, ROW_NUMBER() OVER (ORDER BY playlist_id, sort_index, id) "
        "AS pos FROM categories) c WHERE NOT EXISTS (SELECT 1 FROM offered_categories o WHERE o.kind = "
        "c.kind AND o.name = c.name) AND NOT EXISTS (SELECT 1 FROM locked_categories k WHERE k.kind = "
        "c.kind AND k.name = c.name) GROUP BY kind, name ORDER BY MIN(pos)");
    QList<CategoryName> names;
    while (stmt.step()) {
        const QString name = stmt.text(1);
        // Kinds are stored as text, so a row whose kind does not parse is skipped; the adult test
        // runs here, not in SQL.
        const std::optional<MediaKind> kind = mediaKindFromName(stmt.text(0));
        if (kind && marksAdultContent(name))
            names.append({*kind, name});
    }
    return names;
}

// Every offered name is recorded, declined ones too, so it is not offered again; locked names go
// through setCategoriesLocked one at a time.
void answerOffer(SqlConnection& c, const QList<CategoryName>& offered, const QList<CategoryName>& lock) {
    for (const CategoryName& category : offered)
        c.run("INSERT OR IGNORE INTO offered_categories (kind, name) VALUES (?1, ?2)",
              mediaKindName(category.kind), category.name);
    for (const CategoryName& category : lock)
        setCategoriesLocked(c, category.kind, {category.name}, true);
}

} // namespace ops
} // namespace koru42
