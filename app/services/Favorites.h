#pragma once

#include "StoreWatch.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class Store;

// The favourites as every screen needs them at once: the set of their item keys, kept equal to the
// store, the star's toggle, and whether the favourites list is being reordered.
class Favorites : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(int count READ count NOTIFY keysChanged)
    Q_PROPERTY(bool editing READ editing WRITE setEditing NOTIFY editingChanged)
    // The kind page the favourites tab showed last (0 live, 1 films, 2 series), kept for the run.
    Q_PROPERTY(int lastPage READ lastPage WRITE setLastPage NOTIFY lastPageChanged)
public:
    explicit Favorites(Store* database, QObject* parent = nullptr);
    ~Favorites() override;

    const QSet<QString>& keys() const { return keys_; }
    int count() const { return int(keys_.size()); }
    Q_INVOKABLE bool contains(const QString& itemKey) const { return keys_.contains(itemKey); }

    bool editing() const { return editing_; }
    void setEditing(bool editing);
    int lastPage() const { return lastPage_; }
    void setLastPage(int page);

    // Keeps `keys` equal to the favourites table; a second call does nothing.
    void watch();

    // Adds the entry (a map as item sources give it) to the favourites, or removes it. Failures are
    // not reported; the star follows `keys`.
    Q_INVOKABLE void toggle(const QVariantMap& item);
    QCoro::Task<void> toggleByKey(QString itemKey);

Q_SIGNALS:
    void keysChanged();
    void editingChanged();
    void lastPageChanged();

private:
    Store* database_;
    QSet<QString> keys_;
    StoreWatch watch_;
    bool editing_ = false;
    int lastPage_ = 0;
};

} // namespace koru42
