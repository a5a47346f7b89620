#pragma once

#include "CatalogStore.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// What the search keeps for the whole run, so that coming back to the tab shows the last search as
// it was: the text last searched for, the hits of the last finished search and the kind filter. One
// instance per engine, created by the QML module.
class SearchMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastQuery READ lastQuery NOTIFY lastQueryChanged)
    Q_PROPERTY(QString kindFilter READ kindFilter WRITE setKindFilter NOTIFY kindFilterChanged)
public:
    explicit SearchMemory(QObject* parent = nullptr) : QObject(parent) {}

    const QString& lastQuery() const { return lastQuery_; }
    void setLastQuery(const QString& text);

    const QList<SearchHit>& lastHits() const { return lastHits_; }
    void setLastHits(QList<SearchHit> hits);

    // A MediaKind name, or empty for all kinds.
    const QString& kindFilter() const { return kindFilter_; }
    void setKindFilter(const QString& kind);

Q_SIGNALS:
    void lastQueryChanged();
    void lastHitsChanged();
    void kindFilterChanged();

private:
    QString lastQuery_;
    QList<SearchHit> lastHits_;
    QString kindFilter_;
};

} // namespace koru42
