/*
 * Groups a flat item source into rows of columns_ entries for a list view. The row count rounds
 * up: 10 entries in 4 columns give 3 rows, the last holding 2. Source resets pass through as
 * resets, and any inserted, removed or moved row resets the whole model. Changed entries are
 * mapped to the rows that hold them.
 */
#include "GridRows.h"

namespace koru42 {

GridRows::GridRows(QObject* parent) : QAbstractListModel(parent) {}

void GridRows::setSource(ItemSource* source) {
    if (source_ == source)
        return;
    // The reset spans the swap, so views never count rows of one source against the other.
    beginResetModel();
    if (source_)
        source_->disconnect(this);
    source_ = source;
    if (source_) {
        connect(source_, &QAbstractItemModel::dataChanged, this, &GridRows::entriesChanged);
        // Counts arrive and lists are replaced as resets; any other change of the entries'
        // number moves every later entry to another row anyway.
        connect(source_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(source_, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(source_, &QAbstractItemModel::rowsInserted, this, &GridRows::reset);
        connect(source_, &QAbstractItemModel::rowsRemoved, this, &GridRows::reset);
        connect(source_, &QAbstractItemModel::rowsMoved, this, &GridRows::reset);
        // The QPointer is null by then, so the reset makes rowCount give 0.
        connect(source_, &QObject::destroyed, this, &GridRows::reset);
    }
    endResetModel();
    emit sourceChanged();
}

void GridRows::setColumns(int columns) {
    // Zero or negative widths become 1, which keeps the divisions in rowCount and entriesChanged
    // defined.
    columns = std::max(1, columns);
    if (columns_ == columns)
        return;
    beginResetModel();
    columns_ = columns;
    endResetModel();
    emit columnsChanged();
}

int GridRows::entryCount() const {
    return source_ ? source_->rowCount() : 0;
}

int GridRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (entryCount() + columns_ - 1) / columns_;
}

QVariant GridRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int first = index.row() * columns_;
    if (role == FirstRole)
        return first;
    if (role != EntriesRole)
        return {};
    QVariantList entries;
    const int end = std::min(first + columns_, entryCount());
    entries.reserve(end - first);
    for (int i = first; i < end; ++i)
        entries.append(source_->data(source_->index(i), ItemSource::ItemRole));
    return entries;
}

QHash<int, QByteArray> GridRows::roleNames() const {
    return {{FirstRole, "first"}, {EntriesRole, "entries"}};
}

void GridRows::entriesChanged(const QModelIndex& first, const QModelIndex& last) {
    const int rows = rowCount();
    if (rows == 0)
        return;
    // With 4 columns, entries 5 to 9 map to rows 1 to 2; the clamp keeps both indexes inside the
    // current row count.
    const int from = std::min(first.row() / columns_, rows - 1);
    const int to = std::min(last.row() / columns_, rows - 1);
    emit dataChanged(index(from), index(to), {EntriesRole});
}

void GridRows::reset() {
    beginResetModel();
    endResetModel();
}

} // namespace koru42
