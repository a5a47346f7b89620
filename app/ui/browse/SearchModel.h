#pragma once

#include "SearchHitList.h"
#include "SearchMemory.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class CatalogStore;

// The state of one search screen: runs the searches (only the newest one started delivers), keeps
// busy while one runs, and lists the remembered hits filtered by the remembered kind filter.
class SearchModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("CatalogStore.h")
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(koru42::SearchMemory* memory READ memory WRITE setMemory NOTIFY memoryChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(koru42::SearchHitList* hits READ hits CONSTANT)
    // Hits per kind over all hits, whatever the filter: all, live, movie, series.
    Q_PROPERTY(QVariantMap counts READ counts NOTIFY countsChanged)
    Q_PROPERTY(QString kindFilter READ kindFilter WRITE setKindFilter NOTIFY kindFilterChanged)
    // Hits under the filter that the closed parental lock leaves out (the screen offers to show them
    // with the PIN, then searches again).
    Q_PROPERTY(int lockedCount READ lockedCount NOTIFY countsChanged)
public:
    explicit SearchModel(QObject* parent = nullptr);

    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    SearchMemory* memory() const { return memory_; }
    void setMemory(SearchMemory* memory);
    bool busy() const { return busy_; }
    SearchHitList* hits() { return &hits_; }
    QVariantMap counts() const;
    int lockedCount() const { return lockedCount_; }
    QString kindFilter() const;
    void setKindFilter(const QString& kind);

    // Searches for `text` (as typed). Fewer than two characters of its search form clear the hits.
    Q_INVOKABLE void run(const QString& text);
    // Searches the remembered text again (after the lock opened or closed).
    Q_INVOKABLE void rerun();

Q_SIGNALS:
    void catalogChanged();
    void memoryChanged();
    void busyChanged();
    void countsChanged();
    void kindFilterChanged();
    // A query went to the store, in its search form.
    void searchStarted(const QString& query);

private:
    static QCoro::Task<void> search(QPointer<SearchModel> self, int run, QString query);
    void deliver(QList<SearchHit> hits);
    void setBusy(bool busy);
    // Lists the remembered hits under the remembered filter.
    void refresh();

    CatalogStore* catalog_ = nullptr;
    QPointer<SearchMemory> memory_;
    SearchHitList hits_;
    bool busy_ = false;
    int runs_ = 0;
    int lockedCount_ = 0;
};

} // namespace koru42
