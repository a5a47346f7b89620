#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The programmes of one row of the grid as the row's cells draw them (a new row's first only those on
// screen, since each is a cell of its own to make). A new set is merged into the one shown, so that a
// moved window, a new mark or the passing time add, remove or change only the cells concerned and the
// row does not build all its cells again.
class GuideRowCells : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The row's programmes have been read (before that, no cells means nothing known yet).
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // Read, and the channel has no programme in all the time read (not only none on screen).
    Q_PROPERTY(bool empty READ empty NOTIFY loadedChanged)
public:
    enum Role { StartRole = Qt::UserRole + 1, EndRole, TitleRole, ArchiveRole, ReminderRole };

    struct Cell {
        qint64 start = 0;
        qint64 end = 0;
        QString title;
        bool archive = false;
        bool reminder = false;

        bool operator==(const Cell&) const = default;
    };

    explicit GuideRowCells(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int count() const { return int(cells_.size()); }
    bool loaded() const { return loaded_; }
    bool empty() const { return empty_; }
    const QList<Cell>& cells() const { return cells_; }
    // Takes `cells` (in order of start) as the row's, by the smallest changes.
    void setCells(const QList<Cell>& cells, bool loaded, bool empty);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();
    void loadedChanged();

private:
    QList<Cell> cells_;
    bool loaded_ = false;
    bool empty_ = false;
};

} // namespace koru42
