/*
 * Builds the page list of one catalog tab once QML has completed the object and the settings,
 * catalog and user-list handles and a known kind name are all set. Setters go through maybeLoad
 * and componentComplete calls load directly, but started_ keeps it to one run. load awaits the
 * categories and whether a continue page exists, then publishes pages, initial page and loaded
 * together. For films and series without a continue page, a store watch later prepends one.
 */
#include "CatalogModel.h"

#include "AppSettings.h"
#include "BrowseLog.h"
#include "CatalogStore.h"
#include "Localization.h"
#include "PageSource.h"
#include "UserListStore.h"

#include <QDebug>

#include <exception>

namespace koru42 {

namespace {

const QString kList = QStringLiteral("list");
const QString kCategoryId = QStringLiteral("categoryId");
const QString kName = QStringLiteral("name");

const QString kLocked = QStringLiteral("locked");

// Every page map carries all four keys, so QML can read any of them without checks; the continue
// page passes -1 as its category id.
QVariantMap pageMap(PageSource::List list, qint64 categoryId = 0, const QString& name = {},
                    bool locked = false) {
    return {{kList, int(list)}, {kCategoryId, categoryId}, {kName, name}, {kLocked, locked}};
}

} // namespace

CatalogModel::CatalogModel(QObject* parent) : QObject(parent) {}

AppSettings* CatalogModel::settings() const {
    return settings_;
}

CatalogStore* CatalogModel::catalog() const {
    return catalog_;
}

UserListStore* CatalogModel::userLists() const {
    return userLists_;
}

void CatalogModel::setSettings(AppSettings* settings) {
    if (settings_ == settings)
        return;
    // Cuts every connection from the old settings to this model, including the sort relays that
    // followSort made.
    if (settings_)
        disconnect(settings_, nullptr, this, nullptr);
    settings_ = settings;
    followSort();
    Q_EMIT handlesChanged();
    Q_EMIT sortChanged();
    maybeLoad();
}

void CatalogModel::setCatalog(CatalogStore* catalog) {
    if (catalog_ == catalog)
        return;
    catalog_ = catalog;
    Q_EMIT handlesChanged();
    maybeLoad();
}

void CatalogModel::setUserLists(UserListStore* userLists) {
    if (userLists_ == userLists)
        return;
    userLists_ = userLists;
    Q_EMIT handlesChanged();
    maybeLoad();
}

void CatalogModel::setKind(const QString& kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT kindChanged();
    Q_EMIT sortChanged();
    maybeLoad();
}

void CatalogModel::maybeLoad() {
    // Before componentComplete nothing loads, so QML may bind the handles in any order. Once
    // started_ is set, a later handle change no longer reloads.
    if (complete_ && !started_)
        load();
}

void CatalogModel::componentComplete() {
    complete_ = true;
    load();
}

SortMode CatalogModel::sort() const {
    const auto kind = mediaKindFromName(kind_);
    return settings_ && kind ? settings_->sortMode(*kind) : SortMode::Provider;
}

void CatalogModel::followSort() {
    if (!settings_)
        return;
    for (auto signal :
         {&AppSettings::liveSortChanged, &AppSettings::movieSortChanged, &AppSettings::seriesSortChanged})
        connect(settings_, signal, this, &CatalogModel::sortChanged, Qt::UniqueConnection);
}

std::optional<QString> CatalogModel::rememberedName(const QVariantMap& page) {
    // The continue page is remembered by its label as tr gives it, a category by its name, and the
    // all-categories page by nullopt. Comparing against a stored nullopt therefore picks the
    // all-categories page.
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
    if (!settings_ || !kind || index < 0 || index >= pages_.size())
        return;
    settings_->setLastCategory(*kind, rememberedName(pages_.at(index).toMap()));
}

QCoro::Task<void> CatalogModel::load() {
    const auto kind = mediaKindFromName(kind_);
    if (started_ || !settings_ || !catalog_ || !userLists_ || !kind)
        co_return;
    // Set before the first co_await, so a maybeLoad call during the wait returns at once.
    started_ = true;
    // The model, settings or user lists may be destroyed while the coroutine is suspended, so
    // these guarded copies are checked after the awaits instead of the members.
    QPointer<CatalogModel> self(this);
    QPointer<AppSettings> settings = settings_;
    QPointer<UserListStore> userLists = userLists_;
    QList<Category> categories;
    bool withContinue = false;
    try {
        auto reading = catalog_->categoriesWithItems(*kind);
        categories = co_await reading;
        // Live channels are zapped, not resumed: they get no continue page.
        if (*kind != MediaKind::live && userLists) {
            auto asking = userLists->hasContinue(*kind);
            withContinue = co_await asking;
        }
    } catch (const std::exception& error) {
        // The view keeps its loading look.
        qCDebug(lcBrowse).noquote() << "categories not loaded:" << error.what();
        // started_ stays true and loaded_ false, so this model never retries.
        co_return;
    }
    if (!self || !settings)
        co_return;

    // Order is continue (if any), all categories, then each category as the store returned it. For
    // example, with a continue page and two categories, all categories is index 1.
    QVariantList pages;
    if (withContinue)
        pages << pageMap(PageSource::Continue, -1);
    pages << pageMap(PageSource::All);
    for (const Category& category : categories)
        pages << pageMap(PageSource::Category, category.id, category.name, category.locked);

    // The remembered category, if it is still there; else the first page.
    const std::optional<QString> remembered = settings->lastCategory(*kind);
    int initial = 0;
    // A closed chip is never opened without the PIN: then the tab starts on all categories.
    for (int i = 0; i < pages.size(); ++i) {
        // The first page whose remembered name equals the stored one and that is not locked wins.
        // With no match, initial stays 0, the first page.
        if (rememberedName(pages.at(i).toMap()) == remembered &&
            !pages.at(i).toMap().value(kLocked).toBool()) {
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
    if (!userLists_)
        return;
    continueWatch_ = userLists_->watchContinue(kind, this, [this](const QList<MediaItem>& items) {
        // The watch may report again after the page was added; hasContinue_ and the cancel keep it
        // to one prepend.
        if (items.isEmpty() || hasContinue_)
            return;
        continueWatch_.cancel();
        // Prepending shifts every page index by one, which is what continueAdded announces.
        pages_.prepend(pageMap(PageSource::Continue, -1));
        hasContinue_ = true;
        Q_EMIT pagesChanged();
        Q_EMIT continueAdded();
    });
}

} // namespace koru42
