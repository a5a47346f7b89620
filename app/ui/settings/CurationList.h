#pragma once

#include "CatalogStore.h"
#include "CurationStore.h"
#include "ListSort.h"
#include "StoreWatch.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

// The rows of one page of a curation screen: the categories of a kind (by name) or the live
// channels of a category or of all categories (by item key), each with its hidden and new flags
// as the store keeps them, and whether the parental lock holds it. Switch mode lists the entries filtered and
// sorted; order mode lists all of them in their stored order and moves them. Built for lists of tens of
// thousands of channels: rows refer to the loaded entries by index, and a filter change only rebuilds that
// index list.
class CurationList : public QAbstractListModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Categories: their names are read there.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY inputsChanged)
    // The hidden flags, the channels and the orders are read and stored there.
    Q_PROPERTY(koru42::CurationStore* curation READ curation WRITE setCuration NOTIFY inputsChanged)
    Q_PROPERTY(Entries entries READ entries WRITE setEntries NOTIFY inputsChanged)
    // Categories: the kind's name ("live", "movie", "series").
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    // Channels: the category's id; 0 for all channels.
    Q_PROPERTY(qint64 categoryId READ categoryId WRITE setCategoryId NOTIFY inputsChanged)
    Q_PROPERTY(bool orderMode READ orderMode WRITE setOrderMode NOTIFY orderModeChanged)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(koru42::ListSort::Order sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // All entries, whatever the filter.
    Q_PROPERTY(int entryCount READ entryCount NOTIFY rowsChanged)
    // The rows listed, and how many of them are not hidden.
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY rowsChanged)
public:
    enum Entries { Categories, Channels };
    Q_ENUM(Entries)
    enum Role { NameRole = Qt::UserRole + 1, KeyRole, HiddenRole, IsNewRole, LockedRole };

    struct Entry {
        QString key;    // the category name, or the channel's item key
        QString name;   // what the row shows
        QString folded; // the name in lower case, for filtering and sorting without copies
    };

    explicit CurationList(QObject* parent = nullptr);

    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    CurationStore* curation() const { return curation_; }
    void setCuration(CurationStore* curation);
    Entries entries() const { return entries_; }
    void setEntries(Entries entries);
    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    qint64 categoryId() const { return categoryId_; }
    void setCategoryId(qint64 id);
    bool orderMode() const { return orderMode_; }
    void setOrderMode(bool on);
    QString filter() const { return filter_; }
    void setFilter(const QString& filter);
    ListSort::Order sort() const { return sort_; }
    void setSort(ListSort::Order sort);
    bool loaded() const { return loaded_; }
    int entryCount() const { return int(all_.size()); }
    int count() const { return int(rows_.size()); }
    int visibleCount() const { return visibleCount_; }

    // The row's name; empty outside the list.
    Q_INVOKABLE QString nameAt(int row) const;
    Q_INVOKABLE bool hiddenAt(int row) const;
    // Whether the parental lock holds the row's entry (its category's lock is not counted for a channel).
    Q_INVOKABLE bool lockedAt(int row) const;
    // Hides a shown row's entry or shows a hidden one.
    Q_INVOKABLE void toggle(int row);
    // Hides or shows the entries of every listed row (the filtered list).
    Q_INVOKABLE void setAllHidden(bool hidden);
    // Order mode: moves the entry at `row` to `to` (clamped to the list), shows it at once and
    // stores the whole order.
    Q_INVOKABLE void move(int row, int to);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void orderModeChanged();
    void filterChanged();
    void sortChanged();
    void loadedChanged();
    void rowsChanged();
    // Sent before every change the user makes (hiding, showing, moving).
    void aboutToChange();

private:
    QCoro::Task<void> load();
    QCoro::Task<void> storeHidden(QStringList keys, bool hidden);
    QCoro::Task<void> storeOrder(QStringList keys);
    void setEntryList(QList<Entry> entries);
    void setHidden(QHash<QString, bool> hidden);
    void setLocked(QSet<QString> locked);
    void rebuildRows();
    void countVisible();
    const Entry* entryAt(int row) const;

    QPointer<CatalogStore> catalog_;
    QPointer<CurationStore> curation_;
    Entries entries_ = Categories;
    QString kind_;
    qint64 categoryId_ = 0;
    bool orderMode_ = false;
    QString filter_;
    ListSort::Order sort_ = ListSort::Provider;
    bool complete_ = false;
    bool started_ = false;
    bool loaded_ = false;

    QList<Entry> all_;            // in the stored order
    QList<int> rows_;             // indexes into all_, as listed
    QHash<QString, bool> hidden_; // key → is-new flag
    QSet<QString> locked_;
    int visibleCount_ = 0;
    StoreWatch watch_;
    StoreWatch lockWatch_;
};

} // namespace koru42
