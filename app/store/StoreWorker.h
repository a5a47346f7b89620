#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace koru42 {

class SqlConnection;
class StoreWorker;

// A re-emitting query: runs on the worker and hands back the step that delivers its result on the
// subscriber's thread.
struct WatchEntry {
    std::function<std::function<void()>(SqlConnection&)> query;
    std::atomic<bool> cancelled{false};
    // Worker-only state.
    QSet<QString> tables; // what the last run read
    bool queued = false;  // a re-run is already waiting in the queue
};

// Owns the one SQLite connection and runs every job on its own thread, strictly in the order the
// jobs were posted. The connection is opened (and the schema created or upgraded) by the first job;
// if that fails, every job fails with the same error.
class StoreWorker : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(StoreWorker&)>;

    // Results are handed back through queued calls on `replyTarget`, which must outlive the worker's
    // thread (Store stops the thread before it goes).
    StoreWorker(QString path, QObject* replyTarget);
    ~StoreWorker() override;

    // Thread-safe.
    void post(Job job);
    void addWatch(std::shared_ptr<WatchEntry> watch);
    // Runs `step` on the reply target's thread.
    void reply(std::function<void()> step);

    // Worker thread only. Throws the open error, if opening failed.
    SqlConnection& connection();

private:
    void execute(const Job& job);
    void runWatch(const std::shared_ptr<WatchEntry>& watch);
    void scheduleWatches();

    QString path_;
    QObject* replyTarget_;
    std::unique_ptr<SqlConnection> connection_;
    std::exception_ptr openError_;
    std::vector<std::shared_ptr<WatchEntry>> watches_;
};

} // namespace koru42
