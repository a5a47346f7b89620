#include "StoreWorker.h"

#include "Schema.h"
#include "SqlConnection.h"
#include "StoreError.h"
#include "StoreLog.h"
#include "StoreOps.h"

#include <QDebug>
#include <QFile>

namespace koru42 {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The store holds the users' provider passwords: the file is created for its owner alone, and a file
// an earlier version left readable by others is closed to them. SQLite gives the journal files the
// mode of the database file. On Windows the per-user application-data directory is private already.
void restrictToUser(const QString& path) {
#ifndef _WIN32
    QFile file(path);
    if (!file.exists()) {
        // Created here, empty (which SQLite takes for a new database), so it never exists with the
        // process's default mode. A failure shows when SQLite opens it.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            file.close();
        return;
    }
    for (const QString& name : {path, path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
                                path + QStringLiteral("-shm")}) {
        QFile existing(name);
        if (existing.exists() &&
            (existing.permissions() & ~kOwnerOnly & ~QFileDevice::ReadUser & ~QFileDevice::WriteUser) != 0)
            existing.setPermissions(kOwnerOnly); // a read-only place refuses; nothing more to do there
    }
#else
    Q_UNUSED(path);
#endif
}

} // namespace

StoreWorker::StoreWorker(QString path, QObject* replyTarget)
    : path_(std::move(path)), replyTarget_(replyTarget) {}

StoreWorker::~StoreWorker() = default;

void StoreWorker::post(Job job) {
    QMetaObject::invokeMethod(
        this, [this, job = std::move(job)] { execute(job); }, Qt::QueuedConnection);
}

void StoreWorker::addWatch(std::shared_ptr<WatchEntry> watch) {
    post([watch](StoreWorker& self) {
        if (watch->cancelled)
            return;
        self.watches_.push_back(watch);
        self.runWatch(watch);
    });
}

void StoreWorker::reply(std::function<void()> step) {
    QMetaObject::invokeMethod(replyTarget_, std::move(step), Qt::QueuedConnection);
}

SqlConnection& StoreWorker::connection() {
    if (openError_)
        std::rethrow_exception(openError_);
    if (!connection_) {
        try {
            restrictToUser(path_);
            auto connection = std::make_unique<SqlConnection>(path_);
            const bool writable = schema::open(*connection);
            // After creation or upgrade, which therefore ran without enforcement.
            connection->execScript("PRAGMA foreign_keys = ON");
            // This SQLite is built to overwrite every freed page with zeros, which made replacing a
            // large catalog write and journal the old one in full. Deleted rows are still wiped where
            // they share a page with live ones; deleting a playlist wipes everything (ops::deletePlaylist).
            connection->execScript("PRAGMA secure_delete = FAST");
            if (writable) {
                // Earlier versions filled keys in a step of their own after a commit; a crash in between
                // left entries without keys. Finds nothing (through the key index) once repaired.
                ops::fillItemKeys(*connection);
                connection->takeCommittedWrites();
            } else {
                qCWarning(lcStore).noquote() << "store: read-only, changes will not be kept:" << path_;
            }
            connection_ = std::move(connection);
        } catch (const StoreError& error) {
            openError_ = std::make_exception_ptr(
                StoreError(error.code(), QStringLiteral("Die Datenbank „%1“ kann nicht geöffnet werden: %2")
                                             .arg(path_, error.message())));
            std::rethrow_exception(openError_);
        }
    }
    return *connection_;
}

void StoreWorker::execute(const Job& job) {
    job(*this);
    if (!connection_)
        return;
    if (connection_->inTransaction()) {
        // A job must finish what it starts; leaving a transaction open would swallow later work.
        qCWarning(lcStore) << "store: a job left a transaction open; rolling back";
        try {
            connection_->rollback();
        } catch (const StoreError& error) {
            qCWarning(lcStore) << "store: rollback failed:" << error.message();
        }
    }
    scheduleWatches();
}

void StoreWorker::scheduleWatches() {
    const QSet<QString> written = connection_->takeCommittedWrites();
    if (written.isEmpty())
        return;
    std::erase_if(watches_, [](const auto& watch) { return watch->cancelled.load(); });
    for (const auto& watch : watches_) {
        if (watch->queued || !watch->tables.intersects(written))
            continue;
        watch->queued = true;
        // Queued behind whatever is waiting already, so a burst of writes costs one re-run.
        post([watch](StoreWorker& self) {
            watch->queued = false;
            if (!watch->cancelled)
                self.runWatch(watch);
        });
    }
}

void StoreWorker::runWatch(const std::shared_ptr<WatchEntry>& watch) {
    std::function<void()> deliver;
    try {
        SqlConnection& c = connection();
        c.startReadTracking();
        try {
            deliver = watch->query(c);
        } catch (...) {
            watch->tables = c.stopReadTracking();
            throw;
        }
        watch->tables = c.stopReadTracking();
    } catch (const StoreError& error) {
        qCWarning(lcStore) << "store: watched query failed:" << error.message();
        return;
    }
    reply([watch, deliver = std::move(deliver)] {
        if (!watch->cancelled)
            deliver();
    });
}

} // namespace koru42
