#include "AppSettings.h"

#include "AppDatabase.h"

namespace koru42 {

namespace {

QString sortKey(MediaKind kind) {
    return QStringLiteral("sort_") + mediaKindName(kind);
}
QString categoryKey(MediaKind kind) {
    return QStringLiteral("category_") + mediaKindName(kind);
}

} // namespace

AppSettings::AppSettings(AppDatabase* database, QObject* parent) : QObject(parent), database_(database) {
    for (MediaKind kind : kAllMediaKinds)
        sortModes_.insert(kind, SortMode::provider);
}

QCoro::Task<void> AppSettings::load() {
    auto readView = database_->readSetting(QStringLiteral("view_mode"));
    const auto view = co_await readView;
    viewMode_ = view ? viewModeFromName(*view).value_or(ViewMode::largeTiles) : ViewMode::largeTiles;
    for (MediaKind kind : kAllMediaKinds) {
        auto readSort = database_->readSetting(sortKey(kind));
        const auto sort = co_await readSort;
        sortModes_.insert(kind,
                          sort ? sortModeFromName(*sort).value_or(SortMode::provider) : SortMode::provider);
        auto readCategory = database_->readSetting(categoryKey(kind));
        const auto category = co_await readCategory;
        if (category && !category->isEmpty())
            lastCategories_.insert(kind, *category);
        else
            lastCategories_.remove(kind);
    }
    Q_EMIT viewModeChanged();
    Q_EMIT sortModesChanged();
    Q_EMIT lastCategoriesChanged();
}

std::optional<QString> AppSettings::lastCategory(MediaKind kind) const {
    auto it = lastCategories_.constFind(kind);
    return it == lastCategories_.constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void AppSettings::write(const QString& key, const QString& value) {
    // Not awaited: the view changes at once and a failed write only loses the remembered choice.
    database_->writeSetting(key, value);
}

void AppSettings::setViewMode(ViewMode mode) {
    if (mode == viewMode_)
        return;
    viewMode_ = mode;
    write(QStringLiteral("view_mode"), koru42::viewModeName(mode));
    Q_EMIT viewModeChanged();
}

void AppSettings::cycleViewMode() {
    switch (viewMode_) {
    case ViewMode::largeTiles:
        setViewMode(ViewMode::list);
        break;
    case ViewMode::list:
        setViewMode(ViewMode::smallTiles);
        break;
    case ViewMode::smallTiles:
        setViewMode(ViewMode::largeTiles);
        break;
    }
}

void AppSettings::setSort(MediaKind kind, SortMode mode) {
    if (sortMode(kind) == mode)
        return;
    sortModes_.insert(kind, mode);
    write(sortKey(kind), sortModeName(mode));
    Q_EMIT sortModesChanged();
}

SortMode AppSettings::cycleSort(MediaKind kind) {
    // Live channels have no rating, so that order is not offered for them.
    QList<SortMode> candidates;
    for (SortMode mode : kAllSortModes) {
        if (!(kind == MediaKind::live && mode == SortMode::rating))
            candidates.append(mode);
    }
    const qsizetype current = candidates.indexOf(sortMode(kind)); // -1 when not offered
    const SortMode next = candidates[(current + 1) % candidates.size()];
    setSort(kind, next);
    return next;
}

void AppSettings::setLastCategory(MediaKind kind, const std::optional<QString>& name) {
    if (lastCategory(kind) == name)
        return;
    if (name)
        lastCategories_.insert(kind, *name);
    else
        lastCategories_.remove(kind);
    write(categoryKey(kind), name.value_or(QString()));
    Q_EMIT lastCategoriesChanged();
}

QString AppSettings::cycleSortOf(const QString& kind) {
    const auto parsed = mediaKindFromName(kind);
    return parsed ? sortModeName(cycleSort(*parsed)) : QString();
}

QString AppSettings::sortModeOf(const QString& kind) const {
    const auto parsed = mediaKindFromName(kind);
    return parsed ? sortModeName(sortMode(*parsed)) : QString();
}

QString AppSettings::sortModeLabelOf(const QString& mode) const {
    const auto parsed = sortModeFromName(mode);
    return parsed ? sortModeLabel(*parsed) : QString();
}

QString AppSettings::viewModeLabelOf(const QString& mode) const {
    const auto parsed = viewModeFromName(mode);
    return parsed ? viewModeLabel(*parsed) : QString();
}

} // namespace koru42
