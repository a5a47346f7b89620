#pragma once

#include "ItemSource.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The entries of an item source in rows of `columns`, so that a vertical list view can show them as
// a grid and reuse its rows while scrolling; this Qt's grid view builds every cell anew. Each row has
// `first` (the position of its first entry) and `entries`: one map per entry as the source gives it,
// null while its page is loading. Reading a row asks the source for its entries, which is what loads
// their page.
class GridRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(koru42::ItemSource* source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
public:
    enum Role { FirstRole = Qt::UserRole + 1, EntriesRole };

    explicit GridRows(QObject* parent = nullptr);

    ItemSource* source() const { return source_; }
    void setSource(ItemSource* source);
    int columns() const { return columns_; }
    void setColumns(int columns);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void sourceChanged();
    void columnsChanged();

private:
    int entryCount() const;
    void entriesChanged(const QModelIndex& first, const QModelIndex& last);
    void reset();

    QPointer<ItemSource> source_;
    int columns_ = 1;
};

} // namespace koru42
