#pragma once

#include "MediaKind.h"
#include "ViewSettings.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

class Store;

// The small per-user view settings: tiles or list, the sort order of each kind, and the category
// page last shown for each kind. Changes apply at once; the store write is not awaited.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(koru42::ViewMode viewMode READ viewMode NOTIFY viewModeChanged)
    Q_PROPERTY(koru42::SortMode liveSort READ liveSort NOTIFY liveSortChanged)
    Q_PROPERTY(koru42::SortMode movieSort READ movieSort NOTIFY movieSortChanged)
    Q_PROPERTY(koru42::SortMode seriesSort READ seriesSort NOTIFY seriesSortChanged)
public:
    explicit AppSettings(Store* database, QObject* parent = nullptr);

    QCoro::Task<void> load();

    ViewMode viewMode() const { return viewMode_; }
    SortMode sortMode(MediaKind kind) const { return sortModes_.value(kind, SortMode::Provider); }
    std::optional<QString> lastCategory(MediaKind kind) const;

    void setViewMode(ViewMode mode);
    void cycleViewMode();
    void setSort(MediaKind kind, SortMode mode);
    SortMode cycleSort(MediaKind kind);
    void setLastCategory(MediaKind kind, const std::optional<QString>& name);

    // QML side: kinds by their value names ("live", "movie", "series").
    Q_INVOKABLE void cycleViewModeFromUi() { cycleViewMode(); }
    Q_INVOKABLE koru42::SortMode cycleSortOf(const QString& kind);
    // The German labels of the modes; QML shows them through qsTr().
    Q_INVOKABLE QString sortModeLabelOf(koru42::SortMode mode) const { return sortModeLabel(mode); }
    Q_INVOKABLE QString viewModeLabelOf(koru42::ViewMode mode) const { return viewModeLabel(mode); }

Q_SIGNALS:
    void viewModeChanged();
    void liveSortChanged();
    void movieSortChanged();
    void seriesSortChanged();
    void lastCategoriesChanged();

private:
    SortMode liveSort() const { return sortMode(MediaKind::live); }
    SortMode movieSort() const { return sortMode(MediaKind::movie); }
    SortMode seriesSort() const { return sortMode(MediaKind::series); }
    void emitSortChanged(MediaKind kind);
    void write(const QString& key, const QString& value);

    Store* database_;
    ViewMode viewMode_ = ViewMode::LargeTiles;
    QHash<MediaKind, SortMode> sortModes_;
    QHash<MediaKind, QString> lastCategories_;
};

} // namespace koru42
