#include "CatalogStore.h"

#include "CatalogQueries.h"
#include "Store.h"

namespace koru42 {

QCoro::Task<QList<MediaItem>> CatalogStore::itemsPage(MediaKind kind, int offset, int limit,
                                                      std::optional<qint64> categoryId, SortMode sort) {
    return database_.run(
        [=](SqlConnection& c) { return ops::itemsPage(c, kind, offset, limit, categoryId, sort); });
}

QCoro::Task<int> CatalogStore::countItems(MediaKind kind, std::optional<qint64> categoryId) {
    return database_.run([=](SqlConnection& c) { return ops::countItems(c, kind, categoryId); });
}

StoreWatch CatalogStore::watchLiveCounts(QObject* context, std::function<void(QHash<qint64, int>)> onCounts) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::liveCountsByPlaylist(c); }, std::move(onCounts));
}

QCoro::Task<int> CatalogStore::providerIndexOf(const MediaItem& item) {
    return database_.run([item](SqlConnection& c) { return ops::providerIndexOf(c, item); });
}

QCoro::Task<ListPlace> CatalogStore::placeInList(MediaKind kind, std::optional<qint64> categoryId,
                                                 SortMode sort, const QString& key, int hint) {
    return database_.run(
        [=](SqlConnection& c) { return ops::placeInList(c, kind, categoryId, sort, key, hint); });
}

QString CatalogStore::channelScope(const std::optional<QString>& categoryName) {
    return categoryName ? QStringLiteral("cat:") + *categoryName : QStringLiteral("all");
}

QCoro::Task<QList<Category>> CatalogStore::categoriesWithItems(MediaKind kind) {
    return database_.run([=](SqlConnection& c) { return ops::categoriesWithItems(c, kind); });
}

QCoro::Task<QStringList> CatalogStore::allCategoryNames(MediaKind kind) {
    return database_.run([=](SqlConnection& c) { return ops::allCategoryNames(c, kind); });
}

QCoro::Task<QStringList> CatalogStore::categoryOrder(MediaKind kind) {
    return database_.run([=](SqlConnection& c) { return ops::categoryOrder(c, kind); });
}

QCoro::Task<std::optional<MediaItem>> CatalogStore::itemByKey(const QString& key) {
    return database_.run([key](SqlConnection& c) { return ops::itemByKey(c, key); });
}

QCoro::Task<std::optional<MediaItem>> CatalogStore::itemById(qint64 id) {
    return database_.run([id](SqlConnection& c) -> std::optional<MediaItem> {
        auto stmt = c.prepare("SELECT * FROM media_items WHERE id = ?1");
        stmt.bindAll(id);
        if (!stmt.step())
            return std::nullopt;
        return readMediaItem(stmt);
    });
}

QCoro::Task<QList<SearchHit>> CatalogStore::search(const QString& text) {
    return database_.run(
        [text, index = nameIndex_](SqlConnection& c) { return ops::search(c, *index, text); });
}

void CatalogStore::prepareSearch() {
    if (nameIndexWatch_.isActive())
        return;
    // Built now, and again after every committed change to the entries, each time on the worker
    // ahead of the searches queued behind it. A search issued before such a rebuild still finds
    // the index out of date and rebuilds it first. The watch rebuilds without asking whether it
    // must: it runs again only after changes to what its last run read.
    nameIndexWatch_ = database_.watch(
        &database_,
        [index = nameIndex_](SqlConnection& c) {
            index->rebuild(c);
            return index->bytes();
        },
        [](qsizetype) {});
}

} // namespace koru42
