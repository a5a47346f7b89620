#pragma once

#include "ItemSource.h"
#include "StoreWatch.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class UserListStore;

// The favourites of one kind (or of every kind), following the store while the favourites sheet
// is open. Not counted until the store's first answer.
class FavoriteChoices : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("UserListStore.h")
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY inputsChanged)
    // "live", "movie", "series", or empty for every kind.
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY inputsChanged)
    Q_PROPERTY(koru42::ItemSource* source READ source CONSTANT)
public:
    explicit FavoriteChoices(QObject* parent = nullptr);

    UserListStore* userLists() const;
    void setUserLists(UserListStore* userLists);
    const QString& kind() const { return kind_; }
    void setKind(const QString& kind);
    ItemSource* source() const { return source_; }

    // The list a live favourite at `index` is played in: the favourites as shown, zapped in the
    // user's order.
    Q_INVOKABLE QVariantMap liveContext(int index) const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();

private:
    QPointer<UserListStore> userLists_;
    QString kind_;
    ListSource* source_;
    StoreWatch watch_;
};

} // namespace koru42
