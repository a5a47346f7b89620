#pragma once

#include "GuideRecords.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// The programme guide's area of the store: its own tables beside the catalog's, run on the store's one
// worker (the statements are in GuideQueries.cpp; a guide read writes through GuideImporter).
class GuideStore : public QObject {
    Q_OBJECT
public:
    explicit GuideStore(Store& database) : database_(database) {}

    QCoro::Task<GuideNowNext> nowNext(qint64 playlistId, QString itemKey, qint64 now);
    // The programme running at `now` on each entry that has one, by entry id.
    QCoro::Task<QHash<qint64, GuideProgrammeInfo>> current(QList<qint64> itemIds, qint64 now);
    // A grid's window: the programmes of each entry between `from` and `to`, by entry id.
    QCoro::Task<QHash<qint64, QList<GuideCell>>> window(QList<qint64> itemIds, qint64 from, qint64 to);
    // The details of one programme (the focused cell's).
    QCoro::Task<std::optional<GuideProgrammeInfo>> programme(qint64 itemId, qint64 start);
    QCoro::Task<GuideReach> reach();
    QCoro::Task<QList<GuideSource>> sources(std::optional<qint64> playlistId = std::nullopt);
    // Live entries with a guide, per playlist; now and after every change of the guide's matches.
    StoreWatch watchChannelCounts(QObject* context, std::function<void(QHash<qint64, int>)> onCounts);
    // Called after every committed change of what the guide shows (a guide read, a new catalog) and of
    // its sources' state (a reading that failed).
    StoreWatch watchChanges(QObject* context, std::function<void()> onChange);

    QCoro::Task<void> setReminder(GuideReminder reminder);
    QCoro::Task<void> clearReminder(qint64 playlistId, QString itemKey, qint64 start);
    QCoro::Task<void> pruneReminders(qint64 now);
    // The reminders in the order they start; now and after every change of them.
    StoreWatch watchReminders(QObject* context, std::function<void(QList<GuideReminder>)> onReminders);

private:
    Store& database_;
};

} // namespace koru42
