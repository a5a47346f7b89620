#pragma once

#include "MediaKind.h"
#include "Records.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace koru42 {

class SqlConnection;

// Hiding, ordering and new-entry marking as they run on the worker. Everything is stored by
// category name or item key so it survives re-imports. Callers provide the transaction where an
// operation changes several rows.
namespace ops {

void setCategoriesHidden(SqlConnection& c, MediaKind kind, const QStringList& names, bool hidden);
void setChannelsHidden(SqlConnection& c, const QStringList& keys, bool hidden);
QHash<QString, bool> hiddenCategories(SqlConnection& c, MediaKind kind);
QHash<QString, bool> hiddenChannels(SqlConnection& c);
QList<MediaItem> channelsForEditing(SqlConnection& c, std::optional<qint64> categoryId);
void setChannelOrder(SqlConnection& c, std::optional<qint64> categoryId, const QStringList& keys);
void setCategoryOrder(SqlConnection& c, MediaKind kind, const QStringList& names);
// Hides (flagged new) what was never seen before, then marks everything present as seen.
void hideNewFromProvider(SqlConnection& c);

// The last category and entry rows; rows written later have larger ids.
struct RowsAfter {
    qint64 categoryId = 0;
    qint64 itemId = 0;
};
RowsAfter lastRows(SqlConnection& c);
// The same for a refresh that wrote only its differences: rows kept from before were seen when they
// came, so only the rows written after `added` are looked at.
void hideNewFromProvider(SqlConnection& c, const RowsAfter& added);

} // namespace ops
} // namespace koru42
