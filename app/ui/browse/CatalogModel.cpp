#include "CatalogModel.h"

#include "Store.h"
#include "AppServices.h"
#include "AppSettings.h"
#include "BrowseLog.h"
#include "Localization.h"
#include "PageSource.h"

#include <QDebug>

#include <exception>

namespace koru42 {

namespace {

const QString kList = QStringLiteral("list");
const QString kCategoryId = QStringLiteral("categoryId");
const QString kName = QStringLiteral("name");

QVariantMap pageMap(PageSource::List list, qint64 categoryId = 0, const QString& name = {}) {
    return {{kList, int(list)}, {kCategoryId, categoryId}, {kName, name}};
}

} // namespace

CatalogModel::CatalogModel(QObject* parent) : QObject(parent) {}

void CatalogModel::setServices(AppServices* services) {
    if (services_ == services)
        return;
    services_ = services;
    followSort();
    Q_EMIT servicesChanged();
    Q_EMIT sortChanged();
    if (complete_ && !started_)
        load();
}

void CatalogModel::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT kindChanged();
    Q_EMIT sortChanged();
    if (complete_ && !started_)
        load();
}

void CatalogModel::componentComplete() {
    complete_ = true;
    load();
}

SortMode CatalogModel::sort() const {
    const auto kind = mediaKindFromName(kind_);
    return services_ && kind ? services_->settings()->sortMode(*kind) : SortMode::Provider;
}

void CatalogModel::followSort() {
    if (!services_)
        return;
    AppSettings* settings = services_->settings();
    for (auto signal :
         {&AppSettings::liveSortChanged, &AppSettings::movieSortChanged, &AppSettings::seriesSortChanged})
        connect(settings, signal, this, &CatalogModel::sortChanged, Qt::UniqueConnection);
}

std::optional<QString> CatalogModel::rememberedName(const QVariantMap& page) {
    switch (PageSource::List(page.value(kList).toInt())) {
    case PageSource::Continue:
        // As shown in the current language.
        return koru42::tr(QStringLiteral("Weiterschauen"));
    case PageSource::Category:
        return page.value(kName).toString();
    default:
        return std::nullopt;
    }
}

void CatalogModel::rememberPage(int index) {
    const auto kind = mediaKindFromName(kind_);
    if (!services_ || !kind || index < 0 || index >= pages_.size())
        return;
    services_->settings()->setLastCategory(*kind, rememberedName(pages_.at(index).toMap()));
}

QCoro::Task<void> CatalogModel::load() {
    const auto kind = mediaKindFromName(kind_);
    if (started_ || !services_ || !kind)
        co_return;
    started_ = true;
    QPointer<CatalogModel> self(this);
    QPointer<AppServices> services = services_;
    QList<Category> categories;
    bool withContinue = false;
    try {
        auto reading = services->store()->catalog().categoriesWithItems(*kind);
        categories = co_await reading;
        // Live channels are zapped, not resumed: they get no continue page.
        if (*kind != MediaKind::live && services) {
            auto asking = services->store()->userLists().hasContinue(*kind);
            withContinue = co_await asking;
        }
    } catch (const std::exception& error) {
        // The view keeps its loading look.
        qCDebug(lcBrowse).noquote() << "categories not loaded:" << error.what();
        co_return;
    }
    if (!self || !services)
        co_return;

    QVariantList pages;
    if (withContinue)
        pages << pageMap(PageSource::Continue, -1);
    pages << pageMap(PageSource::All);
    for (const Category& category : categories)
        pages << pageMap(PageSource::Category, category.id, category.name);

    // The remembered category, if it is still there; else the first page.
    const std::optional<QString> remembered = services->settings()->lastCategory(*kind);
    int initial = 0;
    for (int i = 0; i < pages.size(); ++i) {
        if (rememberedName(pages.at(i).toMap()) == remembered) {
            initial = i;
            break;
        }
    }
    pages_ = pages;
    hasContinue_ = withContinue;
    initialPage_ = initial;
    loaded_ = true;
    Q_EMIT pagesChanged();
    Q_EMIT loadedChanged();
    if (!withContinue && *kind != MediaKind::live)
        awaitContinue(*kind);
}

void CatalogModel::awaitContinue(MediaKind kind) {
    if (!services_)
        return;
    continueWatch_ =
        services_->store()->userLists().watchContinue(kind, this, [this](const QList<MediaItem>& items) {
            if (items.isEmpty() || hasContinue_)
                return;
            continueWatch_.cancel();
            pages_.prepend(pageMap(PageSource::Continue, -1));
            hasContinue_ = true;
            Q_EMIT pagesChanged();
            Q_EMIT continueAdded();
        });
}

} // namespace koru42
