/*
 * Writes a playlist's categories and entries to SQLite. EntryInserter fills a fixed buffer of 64
 * pending rows; each row points at its parsed item and holds the normalized name and key worked
 * out in add. A full buffer is bound into one 64-row INSERT with 21 parameters per row. finish
 * writes any remainder one row per statement, so it must be called after the last add or that
 * remainder is never written.
 */
#include "CatalogRows.h"

#include "CatalogNames.h"
#include "SqlConnection.h"
#include "Utf8Text.h"

namespace koru42::ops {

namespace {

// 64 × 21 parameters stays far below SQLite's limit on parameters.
constexpr int kColumns = 21;

// For rows = 2 this gives "… VALUES (?,…,?),(?,…,?)", with 21 placeholders in each group, in the
// column order bindRow binds.
QByteArray insertSql(int rows) {
    QByteArray sql("INSERT INTO media_items (playlist_id, category_id, kind, name, name_normalized, "
                   "logo_url, stream_url, external_id, channel_number, sort_index, description, year, "
                   "rating, genre, container, epg_id, added, item_key, catchup_mode, catchup_source, "
                   "catchup_days) VALUES ");
    for (int row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ",(";
        for (int column = 0; column < kColumns; ++column)
            sql += column == 0 ? "?" : ",?";
        sql += ')';
    }
    return sql;
}

// Built once, so every bound row can point at the same kind text instead of building a new one.
const std::array<QByteArray, 3>& kindNames() {
    static const std::array<QByteArray, 3> names = {mediaKindName(MediaKind::live).toUtf8(),
                                                    mediaKindName(MediaKind::movie).toUtf8(),
                                                    mediaKindName(MediaKind::series).toUtf8()};
    return names;
}

} // namespace

QByteArrayView storedCatchupMode(CatchupMode mode) {
    // Indexed by the mode's value and kept static, so the views handed out stay valid.
    static const auto names = [] {
        std::array<QByteArray, kAllCatchupModes.size()> all;
        for (const CatchupMode m : kAllCatchupModes)
            all[size_t(m)] = catchupModeName(m).toUtf8();
        return all;
    }();
    return names[size_t(mode)];
}

qint64 insertCategory(SqlConnection& c, qint64 playlistId, const ParsedCategory& category, qint64 sortIndex) {
    c.run("INSERT INTO categories (playlist_id, kind, external_id, name, sort_index) VALUES (?1, ?2, ?3, ?4, "
          "?5)",
          playlistId, mediaKindName(category.kind), category.externalId, category.name, sortIndex);
    // The id is read right after the insert, before any other insert on this connection.
    return c.lastInsertRowId();
}

EntryInserter::EntryInserter(SqlConnection& c, qint64 playlistId) : c_(c), playlistId_(playlistId) {}

void EntryInserter::bindRow(SqlStatement& insert, int first, const PendingRow& row) {
    const ParsedItem& item = *row.item;
    // `first` is the parameter index of the row's first column; the values follow insertSql's
    // column order exactly. An absent catch-up mode or day count binds NULL.
    insert.bindFrom(
        first, playlistId_, row.categoryId, textRef(kindNames()[size_t(item.kind)]), textRef(item.name),
        textRef(row.nameNormalized), textRef(item.logoUrl), textRef(item.streamUrl), textRef(item.externalId),
        item.channelNumber, row.sortIndex, textRef(item.description), textRef(item.year), item.rating,
        textRef(item.genre), textRef(item.container), textRef(item.epgId), item.added, textRef(row.itemKey),
        item.catchupMode ? std::optional(textRef(storedCatchupMode(*item.catchupMode))) : std::nullopt,
        textRef(item.catchupSource),
        item.catchupDays ? std::optional(qint64(*item.catchupDays)) : std::nullopt);
}

void EntryInserter::add(const ParsedItem& item, std::optional<qint64> categoryId, qint64 sortIndex,
                        QByteArray itemKey) {
    // `pending_` is always below 64 here, because reaching 64 flushes and resets it.
    PendingRow& row = rows_[size_t(pending_)];
    row.item = &item;
    row.categoryId = categoryId;
    row.sortIndex = sortIndex;
    // Kept in the pending row because values are bound without copies; the buffer must hold them
    // until the statement runs.
    row.nameNormalized = normalizeNameUtf8(item.name.bytes());
    row.itemKey = std::move(itemKey);
    if (++pending_ == kRowsPerInsert)
        finish();
}

void EntryInserter::finish() {
    if (pending_ == kRowsPerInsert) {
        static const QByteArray many = insertSql(kRowsPerInsert);
        auto insertMany = c_.prepare(many);
        for (int row = 0; row < pending_; ++row)
            bindRow(insertMany, row * kColumns + 1, rows_[size_t(row)]);
        insertMany.run();
    } else {
        // The last few: one statement each, rather than a statement of every odd size.
        static const QByteArray one = insertSql(1);
        auto insertOne = c_.prepare(one);
        for (int row = 0; row < pending_; ++row) {
            bindRow(insertOne, 1, rows_[size_t(row)]);
            insertOne.run();
            // The reset lets the same statement run again with the next row's values.
            insertOne.reset();
        }
    }
    // Once the count is reset, the buffer slots are reused by the next add; a finish with nothing
    // pending writes nothing.
    pending_ = 0;
}

} // namespace koru42::ops
