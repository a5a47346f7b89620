#pragma once

#include "SqlValue.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace koru42 {

class SqlConnection;

// A prepared statement in use: binds parameters, steps through rows, reads columns. Resets itself
// (and clears its bindings) when it goes out of scope so the cached statement can be reused.
class SqlStatement {
public:
    SqlStatement(SqlConnection& connection, sqlite3_stmt* stmt);
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    ~SqlStatement();

    // Parameter indexes start at 1, as in SQLite.
    SqlStatement& bind(int index, const SqlValue& value);
    template <typename... Args> SqlStatement& bindAll(const Args&... args) { return bindFrom(1, args...); }
    // Binds to consecutive parameters from `first` on: one row of a statement inserting several.
    template <typename... Args> SqlStatement& bindFrom(int first, const Args&... args) {
        int index = first;
        (bind(index++, toSqlValue(args)), ...);
        return *this;
    }

    // Advances to the next row; false when done. Throws StoreError on failure.
    bool step();
    // Runs the statement to completion, ignoring rows.
    void run();
    // Resets for another run with new bindings (keeps the statement).
    void reset();

    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;
    std::optional<qint64> optInt64(int column) const;
    std::optional<double> optReal(int column) const;
    std::optional<QString> optText(int column) const;
    // The column's text as stored, valid until the next step or reset.
    QByteArrayView utf8(int column) const;
    int columnCount() const;
    QByteArray columnName(int column) const;

private:
    SqlConnection* connection_;
    sqlite3_stmt* stmt_;
    bool stepped_ = false;
};

// The one SQLite connection, used only on the store worker's thread. Caches prepared statements and
// records which tables statements read (for watches) and which tables committed transactions wrote.
class SqlConnection {
public:
    explicit SqlConnection(const QString& path);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const QString& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Prepares (or reuses) a statement. The text must be a single statement.
    SqlStatement prepare(const QByteArray& sql);
    // Runs one statement with the given parameters, ignoring rows; returns the number of changed rows.
    template <typename... Args> int run(const QByteArray& sql, const Args&... args) {
        auto stmt = prepare(sql);
        stmt.bindAll(args...);
        stmt.run();
        return changes();
    }
    // Runs one or more statements without parameters (schema work, pragmas).
    void execScript(const QByteArray& sql);

    int changes() const;
    qint64 lastInsertRowId() const;
    // Whether the file takes changes: false on a read-only file, directory or medium. Learnt when the
    // store is opened (schema::open); until then assumed.
    bool writable() const { return writable_; }
    void setWritable(bool writable) { writable_ = writable; }
    bool inTransaction() const;

    void begin();
    void commit();
    void rollback();

    // Read tracking: while active, the tables read by every statement stepped are collected.
    void startReadTracking();
    QSet<QString> stopReadTracking();

    // Tables written by transactions that committed since the last call.
    QSet<QString> takeCommittedWrites();
    // How many committed transactions of this connection wrote `table`.
    quint64 commitsWriting(const QString& table) const { return commitCounts_.value(table); }

    [[noreturn]] void throwError(int code) const;

private:
    friend class SqlStatement;
    class ScriptStatement;
    // What a statement touches, learnt from the authorizer while it was prepared.
    struct Access {
        QSet<QString> reads;
        QSet<QString> writes;
    };
    void noteStepped(sqlite3_stmt* stmt);

    static int authorizer(void* self, int action, const char* a, const char* b, const char* db,
                          const char* trigger);
    static void updateHook(void* self, int op, const char* db, const char* table, long long rowid);
    static int commitHook(void* self);
    static void rollbackHook(void* self);

    QString path_;
    sqlite3* db_ = nullptr;
    bool writable_ = true;
    sqlite3_stmt* prepareRaw(const char* sql, int length, const char** tail, bool persistent, Access* access);

    QHash<QByteArray, sqlite3_stmt*> cache_;
    QHash<sqlite3_stmt*, Access> access_;
    Access* preparing_ = nullptr;
    bool tracking_ = false;
    QSet<QString> trackedReads_;
    QByteArray lastWrittenTable_;
    QSet<QString> pendingWrites_;
    QSet<QString> committedWrites_;
    QHash<QString, quint64> commitCounts_;
};

} // namespace koru42
