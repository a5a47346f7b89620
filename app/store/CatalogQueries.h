#pragma once

#include "CatalogStore.h"
#include "Records.h"
#include "Store.h"
#include "ViewSettings.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace koru42 {

class NameIndex;
class SqlConnection;

// Puts the items named in `order` first, in that order; all others follow in their input order.
// Names in the order that match nothing are ignored; items sharing a name keep their input order.
template <typename T, typename NameOf>
QList<T> applyCategoryOrder(QList<T> items, NameOf nameOf, const QStringList& order) {
    if (order.isEmpty())
        return items;
    QList<std::pair<qsizetype, qsizetype>> ranked; // (rank, input position)
    ranked.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const qsizetype at = order.indexOf(nameOf(items[i]));
        ranked.append({at >= 0 ? at : order.size() + i, i});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<T> out;
    out.reserve(items.size());
    for (const auto& r : ranked)
        out.append(std::move(items[r.second]));
    return out;
}

// Catalog reads as they run on the worker. Every list and count is one statement; hiding and the
// user's channel order are subqueries, so a page of a large catalog stays one indexed query.
namespace ops {

// The name of the category row with that id; nothing for nothing or a missing row.
std::optional<QString> categoryName(SqlConnection& c, std::optional<qint64> categoryId);

QList<MediaItem> itemsPage(SqlConnection& c, MediaKind kind, int offset, int limit,
                           std::optional<qint64> categoryId, SortMode sort = SortMode::Provider);
int countItems(SqlConnection& c, MediaKind kind, std::optional<qint64> categoryId);
// Live entries per playlist, hidden ones included (as the guide's channel counts count them).
QHash<qint64, int> liveCountsByPlaylist(SqlConnection& c);
int providerIndexOf(SqlConnection& c, const MediaItem& item);
ListPlace placeInList(SqlConnection& c, MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
                      const QString& key, int hint);
QList<Category> categoriesWithItems(SqlConnection& c, MediaKind kind);
QStringList allCategoryNames(SqlConnection& c, MediaKind kind);
QStringList categoryOrder(SqlConnection& c, MediaKind kind);
std::optional<MediaItem> itemByKey(SqlConnection& c, const QString& key);
// `index` is brought up to date first.
QList<SearchHit> search(SqlConnection& c, NameIndex& index, const QString& text);

// The setting that holds a kind's category order.
QString categoryOrderKey(MediaKind kind);

} // namespace ops
} // namespace koru42
