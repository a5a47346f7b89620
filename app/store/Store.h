#pragma once

#include "CatalogStore.h"
#include "CurationStore.h"
#include "GuideStore.h"
#include "Records.h"
#include "Schema.h"
#include "StoreCall.h"
#include "StoreWatch.h"
#include "StoreWorker.h"
#include "UserListStore.h"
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

// An entry counts as started from this position, and as finished from this share of a known duration.
inline constexpr qint64 kContinueMinPositionMs = 120000;
inline constexpr double kContinueFinishedFraction = 0.95;

// The store: one SQLite file, one connection owned by a worker thread. Every operation is a job on
// that worker, run strictly in the order issued; callers on the UI thread await the result and never
// block. Operations of the other store areas (queries, user lists, hiding) build on run/transaction
// and watch below.
class Store : public QObject {
    Q_OBJECT
public:
    static constexpr int schemaVersion = schema::kSchemaVersion;

    // Opens (lazily, on the worker's first job) the database file at `path`.
    explicit Store(const QString& path, QObject* parent = nullptr);
    // Lets every job issued so far finish, then stops the worker.
    ~Store() override;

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

    // The operations by area, all on this store's one worker.
    CatalogStore& catalog() { return catalog_; }
    UserListStore& userLists() { return userLists_; }
    CurationStore& curation() { return curation_; }
    GuideStore& guide() { return guide_; }

private:
    QString path_;
    QThread thread_;
    StoreWorker* worker_;
    CatalogStore catalog_{*this};
    UserListStore userLists_{*this};
    CurationStore curation_{*this};
    GuideStore guide_{*this};
};

} // namespace koru42
