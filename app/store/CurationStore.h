#pragma once

#include "Locks.h"
#include "Records.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// Hidden categories and channels, their order, the new-entry marks and the parental locks, run on the
// store's one worker (the statements are in Curation.cpp and Locks.cpp).
class CurationStore : public QObject {
    Q_OBJECT
public:
    explicit CurationStore(Store& database) : database_(database) {}

    QCoro::Task<void> setCategoriesHidden(MediaKind kind, const QStringList& names, bool hidden);
    QCoro::Task<void> setChannelsHidden(const QStringList& keys, bool hidden);
    // Name → is-new flag.
    StoreWatch watchHiddenCategories(MediaKind kind, QObject* context,
                                     std::function<void(QHash<QString, bool>)> onHidden);
    // Item key → is-new flag.
    StoreWatch watchHiddenChannels(QObject* context, std::function<void(QHash<QString, bool>)> onHidden);
    QCoro::Task<QList<MediaItem>> channelsForEditing(std::optional<qint64> categoryId);
    QCoro::Task<void> setChannelOrder(std::optional<qint64> categoryId, const QStringList& keys);
    QCoro::Task<void> setCategoryOrder(MediaKind kind, const QStringList& names);
    QCoro::Task<void> hideNewFromProvider();

    QCoro::Task<void> setCategoriesLocked(MediaKind kind, const QStringList& names, bool locked);
    QCoro::Task<void> setEntriesLocked(const QStringList& keys, bool locked);
    StoreWatch watchLockedCategories(MediaKind kind, QObject* context,
                                     std::function<void(QSet<QString>)> onLocked);
    StoreWatch watchLockedEntries(QObject* context, std::function<void(QSet<QString>)> onLocked);
    QCoro::Task<bool> isLocked(const QString& itemKey);
    QCoro::Task<bool> hasLocks();
    QCoro::Task<void> clearLocks();
    // Opens or closes the lock for every query issued after this one; the watches that read the state
    // run again.
    QCoro::Task<void> setLocksOpen(bool open);
    QCoro::Task<QList<CategoryName>> adultCategoriesToOffer();
    QCoro::Task<void> answerOffer(QList<CategoryName> offered, QList<CategoryName> lock);

private:
    Store& database_;
};

} // namespace koru42
