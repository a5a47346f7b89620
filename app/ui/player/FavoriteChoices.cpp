#include "FavoriteChoices.h"

#include "Store.h"
#include "AppServices.h"
#include "MediaKind.h"
#include "ViewSettings.h"

namespace koru42 {

FavoriteChoices::FavoriteChoices(QObject* parent) : QObject(parent), source_(new ListSource(this)) {}

void FavoriteChoices::setServices(AppServices* services) {
    if (services_ == services)
        return;
    services_ = services;
    Q_EMIT inputsChanged();
}

void FavoriteChoices::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT inputsChanged();
}

void FavoriteChoices::componentComplete() {
    if (!services_)
        return;
    ListSource* list = source_;
    watch_ = services_->store()->userLists().watchFavorites(
        mediaKindFromName(kind_), list, [list](QList<MediaItem> items) { list->setItems(std::move(items)); });
}

QVariantMap FavoriteChoices::liveContext(int index) const {
    return {
        {QStringLiteral("categoryId"), QVariant()},
        {QStringLiteral("sort"), int(SortMode::Provider)},
        {QStringLiteral("index"), index},
        {QStringLiteral("count"), std::max(1, source_->count().value_or(1))},
        {QStringLiteral("favorites"), true},
    };
}

} // namespace koru42
