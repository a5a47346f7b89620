#pragma once

#include "MediaKind.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace koru42 {

class SqlConnection;

// The "not locked" rule over a media_items row of alias `alias`: true while the parental lock is open,
// else only for entries that are neither locked themselves (by item key) nor in a locked category (by
// kind and name). Every list, count and search that can show a title adds it; its subqueries do not
// depend on the row, so SQLite reads the lock tables once per statement, and the row's columns it
// tests (id, category_id) are in every page index.
QByteArray notLockedSql(const char* alias = "m");

// A category name offered for locking: its kind and the name as the provider writes it.
struct CategoryName {
    MediaKind kind = MediaKind::live;
    QString name;
    bool operator==(const CategoryName&) const = default;
};

// Locks as they run on the worker. Like hiding, they are stored by category name and item key, so a
// re-import keeps them.
namespace ops {

void setCategoriesLocked(SqlConnection& c, MediaKind kind, const QStringList& names, bool locked);
// Item keys of live channels, films and series alike.
void setEntriesLocked(SqlConnection& c, const QStringList& keys, bool locked);
QSet<QString> lockedCategories(SqlConnection& c, MediaKind kind);
QSet<QString> lockedEntries(SqlConnection& c);
bool hasLocks(SqlConnection& c);
// Removing the PIN removes every lock with it; what was offered stays offered.
void clearLocks(SqlConnection& c);
// Whether an entry is locked now (itself or by its category), the lock's state left aside.
bool isLocked(SqlConnection& c, const QString& itemKey);

// The lock's state on this connection: open after the right PIN. Starts closed.
void setLocksOpen(SqlConnection& c, bool open);
bool locksOpen(SqlConnection& c);

// Categories of the catalog whose names mark adult content and that were never offered for locking,
// in provider order.
QList<CategoryName> adultCategoriesToOffer(SqlConnection& c);
// Remembers the names as offered (the user's yes or no); locks those in `lock`.
void answerOffer(SqlConnection& c, const QList<CategoryName>& offered, const QList<CategoryName>& lock);

} // namespace ops
} // namespace koru42
