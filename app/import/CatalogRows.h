#pragma once

#include "ParsedCatalog.h"

#include <QByteArray>

#include <array>
#include <optional>

namespace koru42 {

class SqlConnection;
class SqlStatement;

namespace ops {

// Inserts one category of a playlist; returns its id.
qint64 insertCategory(SqlConnection& c, qint64 playlistId, const ParsedCategory& category, qint64 sortIndex);

// Inserts a playlist's entries, several rows per statement: far fewer statement runs, and the table's
// id counter (AUTOINCREMENT) is read and written once per statement rather than once per entry. Texts
// are bound without copies; the items must live until `finish` (or the next `add` that writes them).
class EntryInserter {
public:
    EntryInserter(SqlConnection& c, qint64 playlistId);
    EntryInserter(const EntryInserter&) = delete;
    EntryInserter& operator=(const EntryInserter&) = delete;

    // `itemKey` is the entry's key as itemKeyOf gives it.
    void add(const ParsedItem& item, std::optional<qint64> categoryId, qint64 sortIndex, QByteArray itemKey);
    // Writes what is still pending.
    void finish();

    static constexpr int kRowsPerInsert = 64;

private:
    struct PendingRow {
        const ParsedItem* item = nullptr;
        std::optional<qint64> categoryId;
        qint64 sortIndex = 0;
        QByteArray nameNormalized;
        QByteArray itemKey;
    };
    void bindRow(SqlStatement& insert, int first, const PendingRow& row);

    SqlConnection& c_;
    qint64 playlistId_;
    std::array<PendingRow, kRowsPerInsert> rows_;
    int pending_ = 0;
};

// The text a catch-up mode is stored as, for binding without a copy.
QByteArrayView storedCatchupMode(CatchupMode mode);

} // namespace ops
} // namespace koru42
