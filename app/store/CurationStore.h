#pragma once

#include "Records.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace koru42 {

class Store;

// Hidden categories and channels, their order and the new-entry marks, run on the store's one worker
// (the statements are in Curation.cpp).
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

private:
    Store& database_;
};

} // namespace koru42
