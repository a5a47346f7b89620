#pragma once

#include "Records.h"
#include "Schema.h"
#include "StoreCall.h"
#include "StoreWatch.h"
#include "StoreWorker.h"
#include "ViewSettings.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace koru42 {

// One search result: the entry, its kind, and whether it is hidden (by its category, or as a hidden
// live channel). Search shows hidden entries marked instead of leaving them out.
struct SearchHit {
    MediaItem item;
    MediaKind kind = MediaKind::live;
    bool hidden = false;
};

// An entry counts as started from this position, and as finished from this share of a known duration.
inline constexpr qint64 kContinueMinPositionMs = 120000;
inline constexpr double kContinueFinishedFraction = 0.95;

// The store: one SQLite file, one connection owned by a worker thread. Every operation is a job on
// that worker, run strictly in the order issued; callers on the UI thread await the result and never
// block. Operations of the other store areas (queries, user lists, hiding) build on run/transaction
// and watch below.
class AppDatabase : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = schema::kSchemaVersion;

    // Opens (lazily, on the worker's first job) the database file at `path`.
    explicit AppDatabase(const QString& path, QObject* parent = nullptr);
    // Lets every job issued so far finish, then stops the worker.
    ~AppDatabase() override;

    // "katalog.sqlite" in $APPDATA/koru_app when APPDATA is set, else in the per-user application
    // data directory; the directory is created, for the user alone.
    static QString defaultPath();
    // Points SQLite's temporary files at the platform's temporary directory; once per process.
    static void configureTemporaryDirectory();

    const QString& path() const { return path_; }

    // Runs `job(SqlConnection&)` on the worker and resumes with its result or error.
    //
    // Coroutines here and in callers co_await only named objects: GCC 12 destroys temporaries of a
    // co_await expression twice (lambdas with captures, strings, tasks), which corrupts the heap.
    template <typename Fn> auto run(Fn job) -> QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> {
        using R = std::invoke_result_t<Fn&, SqlConnection&>;
        StoreCall<R> call(worker_, std::function<R(SqlConnection&)>(std::move(job)), false);
        co_return co_await call;
    }
    // The same inside one transaction: all of it commits, or a failure rolls all of it back.
    template <typename Fn>
    auto transaction(Fn job) -> QCoro::Task<std::invoke_result_t<Fn&, SqlConnection&>> {
        using R = std::invoke_result_t<Fn&, SqlConnection&>;
        StoreCall<R> call(worker_, std::function<R(SqlConnection&)>(std::move(job)), true);
        co_return co_await call;
    }

    // A re-emitting query: `query` runs on the worker once now and again after every committed
    // transaction that wrote a table it read; `onResult` receives each result on this thread while
    // `context` lives and the returned handle is kept.
    template <typename Fn, typename OnResult>
    StoreWatch watch(QObject* context, Fn query, OnResult onResult) {
        using T = std::invoke_result_t<Fn&, SqlConnection&>;
        auto entry = std::make_shared<WatchEntry>();
        auto callback = std::make_shared<OnResult>(std::move(onResult));
        QPointer<QObject> guard(context);
        entry->query = [query = std::move(query), callback,
                        guard](SqlConnection& c) -> std::function<void()> {
            auto value = std::make_shared<T>(query(c));
            return [value, callback, guard] {
                if (guard)
                    (*callback)(std::move(*value));
            };
        };
        worker_->addWatch(entry);
        return StoreWatch(entry);
    }

    // False when the file cannot be changed (read-only file, directory or medium): the store is then
    // used as it is, and every write fails.
    QCoro::Task<bool> isWritable();

    QCoro::Task<void> fillItemKeys();
    QCoro::Task<void> ensureDemoCatalog();
    QCoro::Task<void> removeDemoCatalog();
    QCoro::Task<void> markAllSeen();
    QCoro::Task<std::optional<QString>> readSetting(const QString& key);
    QCoro::Task<void> writeSetting(const QString& key, const QString& value);

    // The set of all item keys in the favourites table, now and after every change to it.
    StoreWatch watchFavoriteKeys(QObject* context, std::function<void(QSet<QString>)> onKeys);

    // ---- catalog queries (CatalogQueries.cpp) ----
    QCoro::Task<QList<MediaItem>> itemsPage(MediaKind kind, int offset, int limit,
                                            std::optional<qint64> categoryId,
                                            SortMode sort = SortMode::Provider);
    QCoro::Task<int> countItems(MediaKind kind, std::optional<qint64> categoryId);
    QCoro::Task<int> providerIndexOf(const MediaItem& item);
    static QString channelScope(const std::optional<QString>& categoryName);
    QCoro::Task<QList<Category>> categoriesWithItems(MediaKind kind);
    QCoro::Task<QStringList> allCategoryNames(MediaKind kind);
    QCoro::Task<QStringList> categoryOrder(MediaKind kind);
    QCoro::Task<std::optional<MediaItem>> itemByKey(const QString& key);
    QCoro::Task<QList<SearchHit>> search(const QString& text);

    // ---- favourites, history, playlists (UserLists.cpp) ----
    QCoro::Task<bool> toggleFavorite(const MediaItem& item);
    QCoro::Task<bool> isFavorite(const MediaItem& item);
    QCoro::Task<QList<MediaItem>> favoriteItems(MediaKind kind);
    // Nothing for `kind` lists every kind.
    StoreWatch watchFavorites(std::optional<MediaKind> kind, QObject* context,
                              std::function<void(QList<MediaItem>)> onItems);
    QCoro::Task<void> moveFavorite(MediaKind kind, const MediaItem& item, int newIndex);
    QCoro::Task<int> removeFavoriteKey(const QString& key);
    QCoro::Task<void> saveProgress(const QString& itemKey, qint64 positionMs,
                                   std::optional<qint64> durationMs, std::optional<qint64> episodeIndex);
    QCoro::Task<std::optional<HistoryEntry>> historyFor(const QString& itemKey);
    StoreWatch watchContinue(MediaKind kind, QObject* context, std::function<void(QList<MediaItem>)> onItems);
    QCoro::Task<bool> hasContinue(MediaKind kind);
    QCoro::Task<std::optional<Playlist>> playlistById(qint64 id);
    StoreWatch watchPlaylists(QObject* context, std::function<void(QList<Playlist>)> onPlaylists);
    QCoro::Task<int> deletePlaylist(qint64 id);
    // The same list as watchPlaylists delivers, read once.
    QCoro::Task<QList<Playlist>> userPlaylists();
    QCoro::Task<int> setPlaylistRemoteId(qint64 id, qint64 remoteId);

    // ---- hiding, order and new entries (Curation.cpp) ----
    QCoro::Task<void> setCategoriesHidden(MediaKind kind, const QStringList& names, bool hidden);
    QCoro::Task<void> setChannelsHidden(const QStringList& keys, bool hidden);
    // Name → is-new flag.
    StoreWatch watchHiddenCategories(MediaKind kind, QObject* context,
                                     std::function<void(QHash<QString, bool>)> onHidden);
    // Item key → is-new flag.
    StoreWatch watchHiddenChannels(QObject* context, std::function<void(QHash<QString, bool>)> onHidden);
    QCoro::Task<QList<MediaItem>> channelsForEditing(std::optional<qint64> categoryId);
    QCoro::Task<void> setChannelOrder(std::optional<qint64> categoryId, const QStringList& keys);
    QCoro::Task<void> setCategoryOrder(MediaKind kind, const QStringList& names);
    QCoro::Task<void> hideNewFromProvider();

private:
    QString path_;
    QThread thread_;
    StoreWorker* worker_;
};

} // namespace koru42
