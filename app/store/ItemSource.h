#pragma once

#include "Records.h"
#include "ViewSettings.h"

#include <QAbstractListModel>
#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// The entries of one list or grid, served by index so that views never load a long list up front.
// QML binds it as a model: each row has `item` (a map of the entry's fields, null while its page is
// loading), `loading`, and the flat `name` and `logoUrl`. `count` is -1 until the entries are counted;
// views draw nothing then, and their empty text at 0.
class ItemSource : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ countOrUnknown NOTIFY countChanged)
    Q_PROPERTY(bool counted READ counted NOTIFY countChanged)
public:
    enum Role { ItemRole = Qt::UserRole + 1, LoadingRole, NameRole, LogoUrlRole };

    explicit ItemSource(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    // The number of entries, or nothing until counted.
    virtual std::optional<int> count() const = 0;
    // The entry at `index`, or nothing while it is not loaded; asking starts its load, and `changed`
    // follows its arrival.
    virtual std::optional<MediaItem> itemAt(int index) = 0;
    // The entry at `index` if it is loaded; never starts a load (for helpers that follow the rows a
    // view has loaded without asking for more).
    virtual std::optional<MediaItem> loadedAt(int index) const = 0;

    int countOrUnknown() const { return count().value_or(-1); }
    bool counted() const { return count().has_value(); }
    // The entry's fields as QML reads them, or null while it is not loaded.
    Q_INVOKABLE QVariant get(int index);

    static QVariantMap toVariantMap(const MediaItem& item);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // After every change: the count arrived, entries arrived, or the list was replaced.
    void changed();
    void countChanged();
};

// An item source over a list already in memory (favourites, continue watching).
class ListSource : public ItemSource {
    Q_OBJECT
public:
    explicit ListSource(QObject* parent = nullptr) : ItemSource(parent) {}

    std::optional<int> count() const override;
    std::optional<MediaItem> itemAt(int index) override;
    std::optional<MediaItem> loadedAt(int index) const override;

    const std::optional<QList<MediaItem>>& items() const { return items_; }
    // Replaces the whole list; the source is counted from then on.
    void setItems(QList<MediaItem> items);

private:
    std::optional<QList<MediaItem>> items_;
};

// Where paged entries come from: the total and one page by offset and length. The store wires these
// to its catalog queries; anything else that answers asynchronously will do.
struct PageFetcher {
    std::function<QCoro::Task<int>()> count;
    std::function<QCoro::Task<QList<MediaItem>>(int offset, int limit)> page;

    static PageFetcher fromDatabase(Store& database, MediaKind kind, std::optional<qint64> categoryId,
                                    SortMode sort);
};

// An item source over one catalog query, fetched a page at a time when an index in it is asked for.
// Only pages near the newest one are kept, so memory stays bounded however long the list is. It shows
// one fixed list: when the query or the catalog changes, the owner makes a new source and disposes of
// the old one. UI thread only.
class PagedItems : public ItemSource {
    Q_OBJECT
public:
    static constexpr int kPageSize = 120;
    static constexpr int kMaxCachedPages = 24;

    PagedItems(Store& database, MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
               QObject* parent = nullptr);
    explicit PagedItems(PageFetcher fetcher, QObject* parent = nullptr);

    // Starts counting; the creator calls it right away and does not wait.
    void init();
    // Drops every result that arrives later; nothing is notified any more.
    void dispose();
    bool isDisposed() const { return disposed_; }

    std::optional<int> count() const override { return count_; }
    std::optional<MediaItem> itemAt(int index) override;
    std::optional<MediaItem> loadedAt(int index) const override;

    // For diagnostics and tests.
    QList<int> cachedPages() const { return pages_.keys(); }
    bool isLoading(int page) const { return loading_.contains(page); }

private:
    void load(int page);
    void loadNeighbour(int page);
    void pageArrived(int page, QList<MediaItem> rows);
    void pageFailed(int page, const QString& error);
    void evictFarFrom(int page);

    PageFetcher fetcher_;
    std::optional<int> count_;
    QMap<int, QList<MediaItem>> pages_;
    QSet<int> loading_;
    bool disposed_ = false;
};

} // namespace koru42
