#pragma once

#include "Records.h"

#include <QString>

#include <optional>

namespace koru42 {

class SqlConnection;

// Store operations as they run on the worker. Store wraps each in an awaitable call; the
// schema upgrade and larger transactions (the importer) call them directly.
namespace ops {

void fillItemKeys(SqlConnection& c);
void markAllSeen(SqlConnection& c);

std::optional<QString> readSetting(SqlConnection& c, const QString& key);
void writeSetting(SqlConnection& c, const QString& key, const QString& value);

// While it lives, what statements free is overwritten with zeros (SQLite's secure_delete); then the
// connection returns to the fast mode the store runs in.
class WipeFreed {
public:
    explicit WipeFreed(SqlConnection& c);
    ~WipeFreed();
    WipeFreed(const WipeFreed&) = delete;
    WipeFreed& operator=(const WipeFreed&) = delete;

private:
    SqlConnection& c_;
};

// Rewrites the file without its free pages, which may still hold rows deleted in the fast mode
// (older copies of a playlist's rows, its password among them). Outside a transaction; a failure
// (no room for the copy) leaves the file as it was and is only logged, since what came before it
// has committed.
void dropFreePages(SqlConnection& c);

} // namespace ops
} // namespace koru42
