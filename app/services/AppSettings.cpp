/*
 * Keeps the view mode, each media kind's sort order and each kind's last category, both in memory
 * and as store settings. load reads them all from the store and then announces every value once.
 * Each setter changes the memory copy, writes one key without awaiting it and emits only the
 * signal of what changed. Keys are derived from the media kind's name, so the sort and the
 * category of one kind never share a key.
 */
#include "AppSettings.h"

#include "Store.h"

namespace koru42 {

namespace {

QString sortKey(MediaKind kind) {
    return QStringLiteral("sort_") + mediaKindName(kind);
}
QString categoryKey(MediaKind kind) {
    return QStringLiteral("category_") + mediaKindName(kind);
}

} // namespace

// Every kind starts at the provider order, so sortMode has an entry even before load has run.
AppSettings::AppSettings(Store* database, QObject* parent) : QObject(parent), database_(database) {
    for (MediaKind kind : kAllMediaKinds)
        sortModes_.insert(kind, SortMode::Provider);
}

// Reads run one after another. A missing or unreadable name falls back to the default.
QCoro::Task<void> AppSettings::load() {
    auto readView = database_->readSetting(QStringLiteral("view_mode"));
    const auto view = co_await readView;
    viewMode_ = view ? viewModeFromName(*view).value_or(ViewMode::LargeTiles) : ViewMode::LargeTiles;
    for (MediaKind kind : kAllMediaKinds) {
        auto readSort = database_->readSetting(sortKey(kind));
        const auto sort = co_await readSort;
        sortModes_.insert(kind,
                          sort ? sortModeFromName(*sort).value_or(SortMode::Provider) : SortMode::Provider);
        auto readCategory = database_->readSetting(categoryKey(kind));
        const auto category = co_await readCategory;
        // An empty stored value means no category; setLastCategory writes an empty string when the
        // category is cleared.
        if (category && !category->isEmpty())
            lastCategories_.insert(kind, *category);
        else
            lastCategories_.remove(kind);
    }
    // All signals are emitted once the reads end, even for values that kept their default.
    Q_EMIT viewModeChanged();
    Q_EMIT liveSortChanged();
    Q_EMIT movieSortChanged();
    Q_EMIT seriesSortChanged();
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
    case ViewMode::LargeTiles:
        setViewMode(ViewMode::List);
        break;
    case ViewMode::List:
        setViewMode(ViewMode::SmallTiles);
        break;
    case ViewMode::SmallTiles:
        setViewMode(ViewMode::LargeTiles);
        break;
    }
}

void AppSettings::setSort(MediaKind kind, SortMode mode) {
    if (sortMode(kind) == mode)
        return;
    sortModes_.insert(kind, mode);
    write(sortKey(kind), sortModeName(mode));
    emitSortChanged(kind);
}

void AppSettings::emitSortChanged(MediaKind kind) {
    switch (kind) {
    case MediaKind::live:
        Q_EMIT liveSortChanged();
        break;
    case MediaKind::movie:
        Q_EMIT movieSortChanged();
        break;
    case MediaKind::series:
        Q_EMIT seriesSortChanged();
        break;
    }
}

SortMode AppSettings::cycleSort(MediaKind kind) {
    // Live channels have no rating, so that order is not offered for them.
    QList<SortMode> candidates;
    for (SortMode mode : kAllSortModes) {
        if (!(kind == MediaKind::live && mode == SortMode::Rating))
            candidates.append(mode);
    }
    // With n candidates, the index n-1 wraps to 0. An order that is not offered (-1) moves to the
    // first candidate.
    const qsizetype current = candidates.indexOf(sortMode(kind)); // -1 when not offered
    const SortMode next = candidates[(current + 1) % candidates.size()];
    setSort(kind, next);
    return next;
}

// Unchanged values are neither written nor announced.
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

// An unknown kind name changes nothing and returns the provider order.
SortMode AppSettings::cycleSortOf(const QString& kind) {
    const auto parsed = mediaKindFromName(kind);
    return parsed ? cycleSort(*parsed) : SortMode::Provider;
}

} // namespace koru42
