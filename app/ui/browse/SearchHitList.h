#pragma once

#include "CatalogStore.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The hits a search screen lists, as rows for a list view: the entry as item sources give it, its
// kind name and whether it is hidden.
class SearchHitList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SearchModel")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    enum Role { ItemRole = Qt::UserRole + 1, KindRole, HiddenRole, NameRole, LogoUrlRole, ItemKeyRole };

    explicit SearchHitList(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    void setHits(QList<SearchHit> hits);
    const QList<SearchHit>& hits() const { return hits_; }
    // The entry of row `index` as a map (empty outside the list).
    Q_INVOKABLE QVariantMap get(int index) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<SearchHit> hits_;
};

} // namespace koru42
