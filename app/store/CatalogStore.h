#pragma once

#include "NameIndex.h"
#include "Records.h"
#include "StoreWatch.h"
#include "ViewSettings.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace koru42 {

class Store;

// One search result: the entry, its kind, whether it is hidden (by its category, or as a hidden live
// channel) and whether the closed parental lock keeps it out. Search shows hidden entries marked
// instead of leaving them out; locked ones are left out and counted.
struct SearchHit {
    MediaItem item;
    MediaKind kind = MediaKind::live;
    bool hidden = false;
    bool locked = false;
};

// Where an entry stands in a list as the list is now (the list may have changed since it was shown).
struct ListPlace {
    std::optional<qint64> categoryId; // the list's category now: a re-import gives it a new id
    int index = 0;                    // where the entry is, or where it was when it has left the list
    int count = 0;                    // entries of the list now
    bool present = false;
};

// The catalog as the screens read it: pages, counts, categories, single entries and search, run on
// the store's one worker (the statements are in CatalogQueries.cpp).
class CatalogStore : public QObject {
    Q_OBJECT
public:
    explicit CatalogStore(Store& database) : database_(database) {}

    QCoro::Task<QList<MediaItem>> itemsPage(MediaKind kind, int offset, int limit,
                                            std::optional<qint64> categoryId,
                                            SortMode sort = SortMode::Provider);
    QCoro::Task<int> countItems(MediaKind kind, std::optional<qint64> categoryId);
    // Live entries per playlist; now and after every change of the entries.
    StoreWatch watchLiveCounts(QObject* context, std::function<void(QHash<qint64, int>)> onCounts);
    QCoro::Task<int> providerIndexOf(const MediaItem& item);
    // The place of the entry with item key `key` in a list; `hint` is where it stood last.
    QCoro::Task<ListPlace> placeInList(MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
                                       const QString& key, int hint);
    static QString channelScope(const std::optional<QString>& categoryName);
    QCoro::Task<QList<Category>> categoriesWithItems(MediaKind kind);
    QCoro::Task<QStringList> allCategoryNames(MediaKind kind);
    QCoro::Task<QStringList> categoryOrder(MediaKind kind);
    QCoro::Task<std::optional<MediaItem>> itemByKey(const QString& key);
    QCoro::Task<std::optional<MediaItem>> itemById(qint64 id);
    QCoro::Task<QList<SearchHit>> search(const QString& text);
    // Builds what the search reads ahead of the first search and keeps it in step with the
    // catalog from then on; the search screen calls it when it opens. Searching works without.
    void prepareSearch();

private:
    Store& database_;
    // Used on the worker only, by one job at a time.
    std::shared_ptr<NameIndex> nameIndex_ = std::make_shared<NameIndex>();
    StoreWatch nameIndexWatch_;
};

} // namespace koru42
