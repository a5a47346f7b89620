/*
 * Wraps one SQLite connection, used from one thread: statements prepared once per SQL text and
 * cached, SqlStatement handles that reset on destruction, multi-statement scripts, transactions
 * and table-level change tracking. While a statement is prepared, the authorizer records which
 * tables it reads and writes. The first step of a run adds its reads to the tracked set (while
 * tracking is on) and its writes to the pending set, and the update hook adds every table a row
 * changed in. A commit moves the pending tables into the committed set and counts one commit per
 * table; a rollback drops them.
 */
#include "SqlConnection.h"

#include "StoreError.h"

#include <sqlite3.h>

#include <cstring>

namespace koru42 {

namespace {

// Text is bound as UTF-8; SQLITE_TRANSIENT lets the caller's buffer go right after binding.
void bindValue(SqlConnection& connection, sqlite3_stmt* stmt, int index, const SqlValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
        rc = sqlite3_bind_null(stmt, index);
    } else if (const auto* i = std::get_if<qint64>(&value)) {
        rc = sqlite3_bind_int64(stmt, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        rc = sqlite3_bind_double(stmt, index, *d);
    } else if (const auto* s = std::get_if<QString>(&value)) {
        const QByteArray utf8 = s->toUtf8();
        rc = sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    } else if (const auto* b = std::get_if<QByteArray>(&value)) {
        // A QByteArray is bound as text, not as a blob, and is copied. A SqlTextRef is bound
        // without a copy (SQLITE_STATIC), so its bytes must stay valid until the statement is
        // reset or rebound.
        rc = sqlite3_bind_text(stmt, index, b->constData(), int(b->size()), SQLITE_TRANSIENT);
    } else if (const auto* r = std::get_if<SqlTextRef>(&value)) {
        // An empty text still needs a non-null pointer, or SQLite would bind NULL.
        rc = sqlite3_bind_text(stmt, index, r->data ? r->data : "", int(r->size), SQLITE_STATIC);
    }
    if (rc != SQLITE_OK)
        connection.throwError(rc);
}

} // namespace

// A statement of a script, used once: known to read tracking while it exists, finalized when it goes.
class SqlConnection::ScriptStatement {
public:
    // Registering the access lets noteStepped find this statement's tables even though it never
    // enters the cache.
    ScriptStatement(SqlConnection& connection, sqlite3_stmt* stmt, Access access)
        : connection_(connection), stmt_(stmt) {
        connection_.access_.insert(stmt_, std::move(access));
    }
    // The entry is removed before finalizing because a later prepare may get the same handle
    // address back.
    ~ScriptStatement() {
        connection_.access_.remove(stmt_);
        sqlite3_finalize(stmt_);
    }
    ScriptStatement(const ScriptStatement&) = delete;
    ScriptStatement& operator=(const ScriptStatement&) = delete;

private:
    SqlConnection& connection_;
    sqlite3_stmt* stmt_;
};

// ---- SqlStatement ----

SqlStatement::SqlStatement(SqlConnection& connection, sqlite3_stmt* stmt)
    : connection_(&connection), stmt_(stmt) {}

// Nulling the source's handle keeps its destructor from resetting the handle this statement now
// uses.
SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : connection_(other.connection_), stmt_(other.stmt_), stepped_(other.stepped_) {
    other.stmt_ = nullptr;
}

// Resets but never finalizes: the handle belongs to the connection's cache or to a
// ScriptStatement. Resetting ends the run and clears bindings, so the next prepare() of the same
// text starts fresh.
SqlStatement::~SqlStatement() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

SqlStatement& SqlStatement::bind(int index, const SqlValue& value) {
    bindValue(*connection_, stmt_, index, value);
    return *this;
}

// Only the first step of a run notes the statement, so its tables are recorded once per run, not
// once per row.
bool SqlStatement::step() {
    if (!stepped_) {
        stepped_ = true;
        connection_->noteStepped(stmt_);
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    connection_->throwError(rc);
}

// Steps until SQLITE_DONE and discards any rows, for statements whose result is their effect.
void SqlStatement::run() {
    while (step()) {
    }
}

// Clearing stepped_ makes the next step note the statement's tables again as a new run.
void SqlStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    stepped_ = false;
}

bool SqlStatement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
qint64 SqlStatement::int64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}
double SqlStatement::real(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// The text is fetched before the byte count, which measures that UTF-8 form; a NULL column gives a
// null pointer and 0 bytes, and so an empty QString.
QString SqlStatement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

// The view points into SQLite's own memory and holds only until the statement steps, resets or
// converts that column again.
QByteArrayView SqlStatement::utf8(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QByteArrayView(data, sqlite3_column_bytes(stmt_, column));
}

std::optional<qint64> SqlStatement::optInt64(int column) const {
    return isNull(column) ? std::nullopt : std::optional<qint64>(int64(column));
}
std::optional<double> SqlStatement::optReal(int column) const {
    return isNull(column) ? std::nullopt : std::optional<double>(real(column));
}
std::optional<QString> SqlStatement::optText(int column) const {
    return isNull(column) ? std::nullopt : std::optional<QString>(text(column));
}

int SqlStatement::columnCount() const {
    return sqlite3_column_count(stmt_);
}
QByteArray SqlStatement::columnName(int column) const {
    return QByteArray(sqlite3_column_name(stmt_, column));
}

// ---- SqlConnection ----

SqlConnection::SqlConnection(const QString& path) : path_(path) {
    // Memory statistics take a global lock around every allocation; nothing here reads them. Only
    // possible before SQLite's first use, so a later call is refused and harmless.
    static const bool configured = [] { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }();
    Q_UNUSED(configured);
    // CREATE makes a missing file; NOMUTEX drops SQLite's per-connection lock, so the connection
    // must stay on one thread.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
    // SQLite may hand out a handle even when opening fails; its message is read first, then the
    // handle is closed.
    if (rc != SQLITE_OK) {
        const QString detail =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(rc, detail);
    }
    // Errors then carry extended codes, which is why readers of StoreError::code() mask with 0xff
    // to get the primary code.
    sqlite3_extended_result_codes(db_, 1);
    // The authorizer records only while preparing_ is set, which prepareRaw does around each
    // prepare.
    sqlite3_set_authorizer(db_, &SqlConnection::authorizer, this);
    sqlite3_update_hook(db_, &SqlConnection::updateHook, this);
    sqlite3_commit_hook(db_, &SqlConnection::commitHook, this);
    sqlite3_rollback_hook(db_, &SqlConnection::rollbackHook, this);
}

// Cached statements are finalized before the close, so the close does not have to wait for them;
// script statements are finalized by their ScriptStatement.
SqlConnection::~SqlConnection() {
    for (sqlite3_stmt* stmt : std::as_const(cache_))
        sqlite3_finalize(stmt);
    if (db_)
        sqlite3_close_v2(db_);
}

// preparing_ points at `access` only for the prepare call, so the authorizer fills exactly this
// statement's tables; it is cleared before any throw.
sqlite3_stmt* SqlConnection::prepareRaw(const char* sql, int length, const char** tail, bool persistent,
                                        Access* access) {
    sqlite3_stmt* stmt = nullptr;
    preparing_ = access;
    const int rc =
        sqlite3_prepare_v3(db_, sql, length, persistent ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, tail);
    preparing_ = nullptr;
    if (rc != SQLITE_OK)
        throwError(rc);
    return stmt;
}

// The cache is keyed by the exact SQL bytes. The tables a statement touches are recorded at its
// first prepare and kept with the handle for every later use.
SqlStatement SqlConnection::prepare(const QByteArray& sql) {
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd())
        return SqlStatement(*this, it.value());
    Access access;
    sqlite3_stmt* stmt = prepareRaw(sql.constData(), int(sql.size()), nullptr, true, &access);
    cache_.insert(sql, stmt);
    access_.insert(stmt, std::move(access));
    return SqlStatement(*this, stmt);
}

// Each statement runs before the next one is prepared, so a later statement in a script can use a
// table an earlier one created.
void SqlConnection::execScript(const QByteArray& sql) {
    const char* cursor = sql.constData();
    const char* end = cursor + sql.size();
    while (cursor < end) {
        const char* tail = nullptr;
        Access access;
        sqlite3_stmt* stmt = prepareRaw(cursor, int(end - cursor), &tail, false, &access);
        cursor = tail;
        if (!stmt)
            continue; // only white space or a comment was left
        // Declared before the statement that uses it, so a failing step unwinds in the right order:
        // the statement resets its handle first, then the handle is finalized.
        const ScriptStatement owned(*this, stmt, std::move(access));
        // This temporary is destroyed first and resets the handle; `owned` then finalizes it.
        SqlStatement(*this, stmt).run();
    }
}

int SqlConnection::changes() const {
    return sqlite3_changes(db_);
}
qint64 SqlConnection::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(db_);
}
bool SqlConnection::inTransaction() const {
    return sqlite3_get_autocommit(db_) == 0;
}

// IMMEDIATE takes the write lock at the start, so a database busy with another writer fails here
// rather than at the first write.
void SqlConnection::begin() {
    prepare("BEGIN IMMEDIATE").run();
}
void SqlConnection::commit() {
    prepare("COMMIT").run();
}

void SqlConnection::rollback() {
    // A failed statement may already have ended the transaction; ROLLBACK then has nothing to do.
    if (inTransaction())
        prepare("ROLLBACK").run();
}

// Only statements whose first step comes after this call add their reads.
void SqlConnection::startReadTracking() {
    tracking_ = true;
    trackedReads_.clear();
}

QSet<QString> SqlConnection::stopReadTracking() {
    tracking_ = false;
    return std::exchange(trackedReads_, {});
}

// Returns every table written by a commit since the last call, each name once, and starts a new
// collection.
QSet<QString> SqlConnection::takeCommittedWrites() {
    return std::exchange(committedWrites_, {});
}

void SqlConnection::noteStepped(sqlite3_stmt* stmt) {
    auto it = access_.constFind(stmt);
    if (it == access_.constEnd())
        return;
    if (tracking_)
        trackedReads_.unite(it->reads);
    // A DELETE without WHERE may skip the update hook (SQLite's truncate shortcut), so writes
    // known from preparing count as well.
    if (!it->writes.isEmpty())
        pendingWrites_.unite(it->writes);
}

void SqlConnection::throwError(int code) const {
    throw StoreError(code, QString::fromUtf8(sqlite3_errmsg(db_)));
}

// Always allows the action; it only records. For these actions `a` is the table name. Writes to
// SQLite's own sqlite_ tables, such as the AUTOINCREMENT counters, are left out, while reads are
// not filtered.
int SqlConnection::authorizer(void* self, int action, const char* a, const char*, const char*, const char*) {
    auto* connection = static_cast<SqlConnection*>(self);
    Access* access = connection->preparing_;
    if (!access || !a)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_READ:
        access->reads.insert(QString::fromUtf8(a));
        break;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        if (std::strncmp(a, "sqlite_", 7) != 0)
            access->writes.insert(QString::fromUtf8(a));
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

// When the changes alternate between tables, a name is inserted again; the set keeps it once.
void SqlConnection::updateHook(void* self, int, const char*, const char* table, long long) {
    auto* connection = static_cast<SqlConnection*>(self);
    // Called once per changed row: skip the set insert while the same table keeps changing.
    if (connection->lastWrittenTable_ == table)
        return;
    connection->lastWrittenTable_ = table;
    connection->pendingWrites_.insert(QString::fromUtf8(table));
}

// Each commit counts once per table it wrote, however many rows changed. Returning 0 lets the
// commit go ahead.
int SqlConnection::commitHook(void* self) {
    auto* connection = static_cast<SqlConnection*>(self);
    for (const QString& table : std::as_const(connection->pendingWrites_))
        ++connection->commitCounts_[table];
    connection->committedWrites_.unite(connection->pendingWrites_);
    connection->pendingWrites_.clear();
    connection->lastWrittenTable_.clear();
    return 0;
}

// Writes of a rolled-back transaction never reach the committed set or the counts.
void SqlConnection::rollbackHook(void* self) {
    auto* connection = static_cast<SqlConnection*>(self);
    connection->pendingWrites_.clear();
    connection->lastWrittenTable_.clear();
}

} // namespace koru42
