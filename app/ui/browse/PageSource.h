#pragma once

#include "ItemSource.h"
#include "StoreWatch.h"
#include "ViewSettings.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class Store;
class UserListStore;

// The entries of one page of the catalog or the favourites, as an item source for an items view: a
// category or all entries of a kind (paged from the store), the started entries of a kind or its
// favourites (lists that follow the store). A change of any input makes a fresh source; the old one
// is disposed, so late pages of it are dropped.
class PageSource : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_MOC_INCLUDE("Store.h")
    Q_MOC_INCLUDE("UserListStore.h")
    // The store the category and all-entries pages are paged from.
    Q_PROPERTY(koru42::Store* store READ store WRITE setStore NOTIFY inputsChanged)
    // The continue and favourites pages.
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY inputsChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    Q_PROPERTY(List list READ list WRITE setList NOTIFY inputsChanged)
    Q_PROPERTY(qint64 categoryId READ categoryId WRITE setCategoryId NOTIFY inputsChanged)
    Q_PROPERTY(koru42::SortMode sort READ sort WRITE setSort NOTIFY inputsChanged)
    Q_PROPERTY(koru42::ItemSource* source READ source NOTIFY sourceChanged)
    // The continue page only: how far the user got in each entry (0–1, by item key; entries without a
    // known duration are missing).
    Q_PROPERTY(QVariantMap watchedShares READ watchedShares NOTIFY watchedSharesChanged)
public:
    enum List { Category, All, Continue, Favorites };
    Q_ENUM(List)

    explicit PageSource(QObject* parent = nullptr);
    ~PageSource() override;

    Store* store() const;
    void setStore(Store* store);
    UserListStore* userLists() const;
    void setUserLists(UserListStore* userLists);
    QString kind() const { return kind_; }
    void setKind(const QString& kind);
    List list() const { return list_; }
    void setList(List list);
    qint64 categoryId() const { return categoryId_; }
    void setCategoryId(qint64 id);
    SortMode sort() const { return sort_; }
    void setSort(SortMode sort);
    ItemSource* source() const { return source_; }
    QVariantMap watchedShares() const { return watchedShares_; }

    // The list a live channel at `index` is played in, as PlayRequests takes it; zapping walks it.
    Q_INVOKABLE QVariantMap liveContext(int index) const;

    // Favourites only: moves the entry at `from` to `to` (clamped) at once in this list, then in the
    // store, whose next list replaces this one.
    Q_INVOKABLE void moveFavorite(int from, int to);
    // Favourites only: removes the entry at `index`; the row goes when the store lists it no more.
    Q_INVOKABLE void removeFavorite(int index);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void sourceChanged();
    void watchedSharesChanged();

private:
    void rebuild();
    void release();
    QCoro::Task<void> storeMove(MediaKind kind, MediaItem item, int to);
    QCoro::Task<void> storeRemove(QString key);

    QPointer<Store> store_;
    QPointer<UserListStore> userLists_;
    QString kind_;
    List list_ = All;
    qint64 categoryId_ = 0;
    SortMode sort_ = SortMode::Provider;
    bool complete_ = false;
    ItemSource* source_ = nullptr;
    StoreWatch watch_;
    StoreWatch sharesWatch_;
    QVariantMap watchedShares_;
};

} // namespace koru42
