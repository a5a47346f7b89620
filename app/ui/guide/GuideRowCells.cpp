/*
 * Keeps one grid row's programme cells as a QML list model: setCells merges a new start-ordered
 * set into the shown one with per-cell insert, remove and change notifications, and data serves
 * each cell's start, end, title and marks under the names roleNames gives.
 */
#include "GuideRowCells.h"

namespace koru42 {

void GuideRowCells::setCells(const QList<Cell>& cells, bool loaded, bool empty) {
    const qsizetype before = cells_.size();
    qsizetype i = 0;
    qsizetype j = 0;
    // Both lists are ordered by start: walk them together.
    while (j < cells.size()) {
        const Cell& wanted = cells.at(j);
        if (i < cells_.size() && cells_.at(i).start == wanted.start) {
            if (!(cells_.at(i) == wanted)) {
                cells_[i] = wanted;
                Q_EMIT dataChanged(index(int(i)), index(int(i)));
            }
            ++i;
            ++j;
        } else if (i < cells_.size() && cells_.at(i).start < wanted.start) {
            beginRemoveRows({}, int(i), int(i));
            cells_.removeAt(i);
            endRemoveRows();
        } else {
            beginInsertRows({}, int(i), int(i));
            cells_.insert(i, wanted);
            endInsertRows();
            ++i;
            ++j;
        }
    }
    if (i < cells_.size()) {
        beginRemoveRows({}, int(i), int(cells_.size() - 1));
        cells_.resize(i);
        endRemoveRows();
    }
    if (cells_.size() != before)
        Q_EMIT countChanged();
    // A row not yet read never reports empty, whatever is passed.
    empty = loaded && empty;
    if (loaded != loaded_ || empty != empty_) {
        loaded_ = loaded;
        empty_ = empty;
        Q_EMIT loadedChanged();
    }
}

int GuideRowCells::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(cells_.size());
}

QVariant GuideRowCells::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cells_.size())
        return {};
    const Cell& cell = cells_.at(index.row());
    switch (role) {
    case StartRole:
        return double(cell.start);
    case EndRole:
        return double(cell.end);
    case TitleRole:
        return cell.title;
    case ArchiveRole:
        return cell.archive;
    case ReminderRole:
        return cell.reminder;
    default:
        return {};
    }
}

QHash<int, QByteArray> GuideRowCells::roleNames() const {
    return {{StartRole, "start"},
            {EndRole, "end"},
            {TitleRole, "title"},
            {ArchiveRole, "archive"},
            {ReminderRole, "reminder"}};
}

} // namespace koru42
