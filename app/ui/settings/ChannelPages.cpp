/*
 * Builds the page list of the hidden-channels screen once. Loading starts only after
 * componentComplete and once a catalog is set, in either order. It reads the live categories that
 * have items, puts an all-channels page first (id 0, empty name), stores the list and sets loaded.
 * The started_ flag stops later calls from reading again. A failed read is only logged, so loaded
 * stays false.
 */
#include "ChannelPages.h"

#include "CatalogStore.h"
#include "SettingsLog.h"

#include <QDebug>

#include <exception>

namespace koru42 {

namespace {

QVariantMap page(qint64 categoryId, const QString& name) {
    return {{QStringLiteral("categoryId"), categoryId}, {QStringLiteral("name"), name}};
}

} // namespace

void ChannelPages::setCatalog(CatalogStore* catalog) {
    if (catalog_ == catalog)
        return;
    catalog_ = catalog;
    Q_EMIT catalogChanged();
    if (complete_)
        load();
}

void ChannelPages::componentComplete() {
    complete_ = true;
    load();
}

QCoro::Task<void> ChannelPages::load() {
    if (started_ || !catalog_)
        co_return;
    started_ = true;
    // The coroutine suspends while reading, and the object may be destroyed before it resumes.
    // This guard lets it check for that before touching members.
    QPointer<ChannelPages> self(this);
    QList<Category> categories;
    try {
        auto reading = catalog_->categoriesWithItems(MediaKind::live);
        categories = co_await reading;
    } catch (const std::exception& error) {
        qCDebug(lcSettings).noquote() << "live categories not loaded:" << error.what();
        co_return;
    }
    if (!self)
        co_return;
    // The all-channels page comes first. Its id 0 and empty name are what QML tests for.
    QVariantList pages{page(0, QString())};
    for (const Category& category : std::as_const(categories))
        pages.append(page(category.id, category.name));
    pages_ = pages;
    loaded_ = true;
    Q_EMIT loadedChanged();
}

} // namespace koru42
