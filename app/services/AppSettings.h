#pragma once

#include "ViewSettings.h"
#include "MediaKind.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace koru42 {

class AppDatabase;

// The small per-user view settings: tiles or list, the sort order of each kind, and the category
// page last shown for each kind. Changes apply at once; the store write is not awaited.
class AppSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(QString viewMode READ viewModeName NOTIFY viewModeChanged)
    Q_PROPERTY(QString liveSort READ liveSortName NOTIFY sortModesChanged)
    Q_PROPERTY(QString movieSort READ movieSortName NOTIFY sortModesChanged)
    Q_PROPERTY(QString seriesSort READ seriesSortName NOTIFY sortModesChanged)
public:
    explicit AppSettings(AppDatabase* database, QObject* parent = nullptr);

    QCoro::Task<void> load();

    ViewMode viewMode() const { return viewMode_; }
    SortMode sortMode(MediaKind kind) const { return sortModes_.value(kind, SortMode::provider); }
    std::optional<QString> lastCategory(MediaKind kind) const;

    void setViewMode(ViewMode mode);
    void cycleViewMode();
    void setSort(MediaKind kind, SortMode mode);
    SortMode cycleSort(MediaKind kind);
    void setLastCategory(MediaKind kind, const std::optional<QString>& name);

    // QML side: kinds and modes by their value names.
    Q_INVOKABLE void cycleViewModeFromUi() { cycleViewMode(); }
    Q_INVOKABLE QString cycleSortOf(const QString& kind);
    Q_INVOKABLE QString sortModeOf(const QString& kind) const;
    // The German labels of modes given by value name; QML shows them through qsTr().
    Q_INVOKABLE QString sortModeLabelOf(const QString& mode) const;
    Q_INVOKABLE QString viewModeLabelOf(const QString& mode) const;

Q_SIGNALS:
    void viewModeChanged();
    void sortModesChanged();
    void lastCategoriesChanged();

private:
    QString viewModeName() const { return koru42::viewModeName(viewMode_); }
    QString liveSortName() const { return sortModeName(sortMode(MediaKind::live)); }
    QString movieSortName() const { return sortModeName(sortMode(MediaKind::movie)); }
    QString seriesSortName() const { return sortModeName(sortMode(MediaKind::series)); }
    void write(const QString& key, const QString& value);

    AppDatabase* database_;
    ViewMode viewMode_ = ViewMode::largeTiles;
    QHash<MediaKind, SortMode> sortModes_;
    QHash<MediaKind, QString> lastCategories_;
};

} // namespace koru42
