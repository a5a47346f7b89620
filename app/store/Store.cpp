/*
 * Sets up the store's worker thread, which owns the one SQLite connection, and exposes operations
 * that each wrap an ops function or query in run or watch so they execute as jobs on that worker.
 * Destruction queues a quit job behind all pending jobs, waits for the thread, then deletes the
 * worker.
 */
#include "Store.h"

#include "DemoCatalog.h"
#include "SqlConnection.h"
#include "StoreOps.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <mutex>
#include <sqlite3.h>

namespace koru42 {

Store::Store(const QString& path, QObject* parent) : QObject(parent), path_(path) {
    configureTemporaryDirectory();
    // The Store is the worker's reply target, so awaiting coroutines resume on the Store's thread.
    worker_ = new StoreWorker(path_, this);
    // Moved before the thread starts, so every posted job runs on the store thread.
    worker_->moveToThread(&thread_);
    thread_.setObjectName(QStringLiteral("store"));
    thread_.start();
}

Store::~Store() {
    // Queued behind every job issued so far, so writes nobody awaited (settings) still land.
    worker_->post([this](StoreWorker&) { thread_.quit(); });
    // The worker may be deleted only after its thread has stopped running its jobs.
    thread_.wait();
    delete worker_;
}

QString Store::defaultPath() {
    const QString appData = qEnvironmentVariable("APPDATA");
    const QString dir = !appData.isEmpty()
                            ? appData + QDir::separator() + QStringLiteral("koru_app")
                            : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
#ifndef _WIN32
    // Only the user may list or open what the store keeps (provider passwords among it), however the
    // directory was made before. Windows: the per-user application-data directory is private already.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
#endif
    return QDir(dir).filePath(QStringLiteral("katalog.sqlite"));
}

void Store::configureTemporaryDirectory() {
    // SQLite's temporary directory is process-wide, so it is set once however many stores are
    // built.
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray tmp = QDir::toNativeSeparators(QDir::tempPath()).toUtf8();
#ifdef _WIN32
        sqlite3_win32_set_directory8(SQLITE_WIN32_TEMP_DIRECTORY_TYPE, tmp.constData());
#else
        // Allocated with SQLite's allocator and left in place for the rest of the process.
        sqlite3_temp_directory = sqlite3_mprintf("%s", tmp.constData());
#endif
    });
}

QCoro::Task<void> Store::fillItemKeys() {
    return run([](SqlConnection& c) { ops::fillItemKeys(c); });
}

QCoro::Task<void> Store::ensureDemoCatalog() {
    return run([](SqlConnection& c) { ops::ensureDemoCatalog(c); });
}

QCoro::Task<void> Store::removeDemoCatalog() {
    return run([](SqlConnection& c) { ops::removeDemoCatalog(c); });
}

QCoro::Task<void> Store::markAllSeen() {
    return run([](SqlConnection& c) { ops::markAllSeen(c); });
}

QCoro::Task<bool> Store::isWritable() {
    // As a job, this first lets connection() open the file, so the value is learnt rather than
    // assumed; a failed open makes the task throw.
    return run([](SqlConnection& c) { return c.writable(); });
}

QCoro::Task<std::optional<QString>> Store::readSetting(const QString& key) {
    // The key is captured by value because the job runs later, on the worker.
    return run([key](SqlConnection& c) { return ops::readSetting(c, key); });
}

QCoro::Task<void> Store::writeSetting(const QString& key, const QString& value) {
    return run([key, value](SqlConnection& c) { ops::writeSetting(c, key, value); });
}

StoreWatch Store::watchFavoriteKeys(QObject* context, std::function<void(QSet<QString>)> onKeys) {
    return watch(
        context,
        [](SqlConnection& c) {
            QSet<QString> keys;
            // Reading favorites while read tracking is on makes the watch re-run after each commit
            // that writes that table.
            auto stmt = c.prepare("SELECT item_key FROM favorites");
            while (stmt.step())
                keys.insert(stmt.text(0));
            return keys;
        },
        std::move(onKeys));
}

} // namespace koru42
