#pragma once

#include "CatalogStore.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The pages of the hidden-channels screen: all channels, then every live category that has
// channels and is not hidden, in the user's category order. Loaded once.
class ChannelPages : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The live categories are read there.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY catalogChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    // One map per page: categoryId (0 for all channels) and name (empty for all channels).
    Q_PROPERTY(QVariantList pages READ pages NOTIFY loadedChanged)
public:
    explicit ChannelPages(QObject* parent = nullptr) : QObject(parent) {}

    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    bool loaded() const { return loaded_; }
    QVariantList pages() const { return pages_; }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void catalogChanged();
    void loadedChanged();

private:
    QCoro::Task<void> load();

    QPointer<CatalogStore> catalog_;
    bool complete_ = false;
    bool started_ = false;
    bool loaded_ = false;
    QVariantList pages_;
};

} // namespace koru42
