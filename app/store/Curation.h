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

} // namespace ops
} // namespace koru42
