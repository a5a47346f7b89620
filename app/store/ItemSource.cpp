#include "ItemSource.h"

#include "ItemKey.h"
#include "Store.h"
#include "StoreLog.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

namespace koru42 {

namespace {

QVariant optional(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant optional(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant optional(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant();
}

// Hands a task's result or error to plain callbacks, so the sources need no coroutines of their own.
// The task is a parameter (not a temporary of the co_await) to stay clear of GCC 12's double
// destruction of co_await temporaries.
template <typename T>
QCoro::Task<void> deliver(QCoro::Task<T> task, std::function<void(T)> onValue,
                          std::function<void(QString)> onError) {
    std::optional<T> value;
    QString error;
    try {
        value.emplace(co_await task);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unbekannter Fehler");
    }
    if (value)
        onValue(std::move(*value));
    else
        onError(error);
}

} // namespace

// ---- ItemSource ----

QVariantMap ItemSource::toVariantMap(const MediaItem& item) {
    return {
        {QStringLiteral("id"), item.id},
        {QStringLiteral("name"), item.name},
        {QStringLiteral("logoUrl"), optional(item.logoUrl)},
        {QStringLiteral("kind"), mediaKindName(item.kind)},
        // The key as the favourites store it, also for entries whose stored key is not filled yet.
        {QStringLiteral("itemKey"), favoriteKey(item)},
        {QStringLiteral("channelNumber"), optional(item.channelNumber)},
        {QStringLiteral("year"), optional(item.year)},
        {QStringLiteral("rating"), optional(item.rating)},
        {QStringLiteral("categoryId"), optional(item.categoryId)},
        {QStringLiteral("streamUrl"), item.streamUrl},
    };
}

QVariant ItemSource::get(int index) {
    auto item = itemAt(index);
    return item ? QVariant(toVariantMap(*item)) : QVariant();
}

int ItemSource::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count().value_or(0);
}

QVariant ItemSource::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Reading a row is what asks for its page: the view's reads are the only signal of what is
    // visible. Loading is bookkeeping, not a change of the model's data.
    auto item = const_cast<ItemSource*>(this)->itemAt(index.row());
    switch (role) {
    case LoadingRole:
        return !item.has_value();
    case ItemRole:
        return item ? QVariant(toVariantMap(*item)) : QVariant();
    case NameRole:
    case Qt::DisplayRole:
        return item ? QVariant(item->name) : QVariant();
    case LogoUrlRole:
        return item ? optional(item->logoUrl) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> ItemSource::roleNames() const {
    return {{ItemRole, "item"}, {LoadingRole, "loading"}, {NameRole, "name"}, {LogoUrlRole, "logoUrl"}};
}

// ---- ListSource ----

std::optional<int> ListSource::count() const {
    if (!items_)
        return std::nullopt;
    return int(items_->size());
}

std::optional<MediaItem> ListSource::itemAt(int index) {
    return loadedAt(index);
}

std::optional<MediaItem> ListSource::loadedAt(int index) const {
    if (!items_ || index < 0 || index >= items_->size())
        return std::nullopt;
    return items_->at(index);
}

void ListSource::setItems(QList<MediaItem> items) {
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
    emit countChanged();
    emit changed();
}

// ---- PagedItems ----

PageFetcher PageFetcher::fromDatabase(Store& database, MediaKind kind, std::optional<qint64> categoryId,
                                      SortMode sort) {
    Store* db = &database;
    return PageFetcher{
        .count = [db, kind, categoryId] { return db->catalog().countItems(kind, categoryId); },
        .page = [db, kind, categoryId,
                 sort](int offset,
                       int limit) { return db->catalog().itemsPage(kind, offset, limit, categoryId, sort); },
    };
}

PagedItems::PagedItems(Store& database, MediaKind kind, std::optional<qint64> categoryId, SortMode sort,
                       QObject* parent)
    : PagedItems(PageFetcher::fromDatabase(database, kind, categoryId, sort), parent) {}

PagedItems::PagedItems(PageFetcher fetcher, QObject* parent)
    : ItemSource(parent), fetcher_(std::move(fetcher)) {}

void PagedItems::init() {
    QPointer<PagedItems> self(this);
    deliver<int>(
        fetcher_.count(),
        [self](int total) {
            if (!self || self->disposed_)
                return;
            self->beginResetModel();
            self->count_ = total;
            self->endResetModel();
            emit self->countChanged();
            emit self->changed();
        },
        [](const QString& error) {
            // The view stays empty; counting is not retried.
            qCWarning(lcStore).noquote() << "Katalog konnte nicht gezählt werden:" << error;
        });
}

void PagedItems::dispose() {
    disposed_ = true;
}

std::optional<MediaItem> PagedItems::itemAt(int index) {
    if (index < 0 || (count_ && index >= *count_))
        return std::nullopt;
    const int page = index / kPageSize;
    const int offset = index % kPageSize;
    auto cached = pages_.constFind(page);
    if (cached != pages_.cend()) {
        // A read in a page's later half asks for the next page, in its earlier half for the previous
        // one. In a steady scroll the page is then there before its rows come into view: they are
        // bound once with their entries, not first as loading boxes and again when it arrives.
        loadNeighbour(offset >= kPageSize / 2 ? page + 1 : page - 1);
        if (offset < cached->size())
            return cached->at(offset);
        return std::nullopt;
    }
    load(page);
    return std::nullopt;
}

std::optional<MediaItem> PagedItems::loadedAt(int index) const {
    if (index < 0)
        return std::nullopt;
    auto cached = pages_.constFind(index / kPageSize);
    if (cached == pages_.cend() || index % kPageSize >= cached->size())
        return std::nullopt;
    return cached->at(index % kPageSize);
}

void PagedItems::load(int page) {
    if (disposed_ || loading_.contains(page))
        return;
    loading_.insert(page);
    QPointer<PagedItems> self(this);
    deliver<QList<MediaItem>>(
        fetcher_.page(page * kPageSize, kPageSize),
        [self, page](QList<MediaItem> rows) {
            if (self)
                self->pageArrived(page, std::move(rows));
        },
        [self, page](const QString& error) {
            if (self)
                self->pageFailed(page, error);
        });
}

void PagedItems::loadNeighbour(int page) {
    if (page < 0 || !count_ || page * kPageSize >= *count_ || pages_.contains(page))
        return;
    load(page);
}

void PagedItems::pageArrived(int page, QList<MediaItem> rows) {
    loading_.remove(page);
    if (disposed_)
        return;
    const int first = page * kPageSize;
    const int delivered = int(rows.size());
    pages_.insert(page, std::move(rows));
    evictFarFrom(page);
    // Rows exist for the view only once counted; the count's reset makes it read them all anew.
    const int last = std::min(first + delivered, rowCount()) - 1;
    if (last >= first)
        emit dataChanged(index(first), index(last));
    emit changed();
}

void PagedItems::pageFailed(int page, const QString& error) {
    loading_.remove(page);
    // The page stays unloaded, so the next read of one of its rows asks again.
    qCWarning(lcStore).noquote()
        << QStringLiteral("Katalog-Seite %1 konnte nicht geladen werden: %2").arg(page).arg(error);
}

void PagedItems::evictFarFrom(int page) {
    const int excess = int(pages_.size()) - kMaxCachedPages;
    if (excess <= 0)
        return;
    QList<int> cached = pages_.keys();
    // Farthest first; at equal distance the lower page goes first (keys come sorted, the sort is stable).
    std::stable_sort(cached.begin(), cached.end(),
                     [page](int a, int b) { return std::abs(a - page) > std::abs(b - page); });
    // Evicted rows keep what their delegates already show: the list is fixed, so that is still right,
    // and announcing them as changed would only make far-off delegates load them again.
    for (int i = 0; i < excess; ++i)
        pages_.remove(cached.at(i));
}

} // namespace koru42
