/*
 * A test fixture that gives each test its own store file in a temporary directory and opens the
 * Store lazily through db(). close() destroys the Store, and the next db() call reopens the same
 * file. The helpers column, scalar and exec each send one job through run() and block in await
 * until the worker returns.
 */
#pragma once

#include "SqlConnection.h"
#include "Store.h"
#include "StoreError.h"
#include "TestSupport.h"

#include <QStringList>

#include <memory>

namespace koru42::test {

// A real store over a real file in a fresh temporary directory.
class StoreFixture {
public:
    StoreFixture() : path_(dir_.file(QStringLiteral("katalog.sqlite"))) {}

    Store& db() {
        // The Store is created on the first call after construction or close(), so a test can
        // change the file on disk in between and have the next call open it afresh.
        if (!db_)
            db_ = std::make_unique<Store>(path_);
        return *db_;
    }
    void close() { db_.reset(); }
    const QString& path() const { return path_; }

    // One-column query results as text, for compact assertions.
    QStringList column(const QByteArray& sql) {
        return await(db().run([sql](SqlConnection& c) {
            QStringList out;
            auto stmt = c.prepare(sql);
            while (stmt.step())
                out << (stmt.isNull(0) ? QStringLiteral("<null>") : stmt.text(0));
            return out;
        }));
    }
    qint64 scalar(const QByteArray& sql) {
        return await(db().run([sql](SqlConnection& c) {
            auto stmt = c.prepare(sql);
            // -1 stands for a query that returned no row.
            return stmt.step() ? stmt.int64(0) : qint64(-1);
        }));
    }
    void exec(const QByteArray& sql) {
        await(db().run([sql](SqlConnection& c) { c.execScript(sql); }));
    }

private:
    // dir_ is declared before path_, so it is initialized first; the constructor's use of
    // dir_.file depends on this order.
    TempDir dir_;
    QString path_;
    // Declared last, so it is destroyed first and the Store is closed before dir_.
    std::unique_ptr<Store> db_;
};

} // namespace koru42::test
