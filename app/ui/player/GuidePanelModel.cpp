#include "GuidePanelModel.h"

#include "CatalogStore.h"
#include "OnDemand.h"
#include "PlayerViewLog.h"

#include <QVariantMap>

namespace koru42 {

QString guideClock(const QDateTime& time) {
    return time.toString(QStringLiteral("HH:mm"));
}

QString guideSlot(const QDateTime& start, const QDateTime& end) {
    return guideClock(start) + QChar(0x2013) + guideClock(end);
}

QVariantList guideCards(const QList<EpgEntry>& entries, const QDateTime& now) {
    QVariantList cards;
    for (const EpgEntry& entry : entries) {
        const bool onNow = entry.isNow(now);
        cards.append(QVariantMap{
            {QStringLiteral("title"), entry.title},
            {QStringLiteral("slot"), guideSlot(entry.start, entry.end)},
            {QStringLiteral("now"), onNow},
            {QStringLiteral("progress"), onNow ? entry.progress(now) : 0.0},
            {QStringLiteral("description"), entry.description.value_or(QString())},
        });
    }
    return cards;
}

GuidePanelModel::GuidePanelModel(QObject* parent) : QObject(parent) {
    timer_.setInterval(60000);
    connect(&timer_, &QTimer::timeout, this, &GuidePanelModel::fetch);
}

void GuidePanelModel::setCatalog(CatalogStore* catalog) {
    if (catalog == catalog_)
        return;
    catalog_ = catalog;
    Q_EMIT handlesChanged();
}

void GuidePanelModel::setOnDemand(OnDemandClient* onDemand) {
    if (onDemand == onDemand_)
        return;
    onDemand_ = onDemand;
    Q_EMIT handlesChanged();
}

void GuidePanelModel::setItemId(qint64 id) {
    if (id == itemId_)
        return;
    itemId_ = id;
    Q_EMIT itemIdChanged();
}

void GuidePanelModel::setRefreshInterval(int ms) {
    if (ms == timer_.interval())
        return;
    // A running timer starts its new interval from now.
    timer_.setInterval(ms);
    Q_EMIT refreshIntervalChanged();
}

// One panel shows one channel: what it was made with is what it fetches for.
void GuidePanelModel::componentComplete() {
    if (!catalog_ || !onDemand_ || itemId_ == 0)
        return;
    fetch();
    timer_.start();
}

void GuidePanelModel::fetch() {
    // A slow provider may still be answering the last one.
    if (fetching_)
        return;
    fetching_ = true;
    load(QPointer<GuidePanelModel>(this));
}

QCoro::Task<void> GuidePanelModel::load(QPointer<GuidePanelModel> self) {
    OnDemandClient* client = self->onDemand_;
    QList<EpgEntry> entries;
    try {
        auto finding = self->catalog_->itemById(self->itemId_);
        const std::optional<MediaItem> item = co_await finding;
        if (!self)
            co_return;
        if (item) {
            auto fetching = client->fetchShortEpg(*item);
            entries = co_await fetching;
        }
    } catch (const std::exception& e) {
        // The guide is extra information: without it the panel says the provider gives none.
        qCWarning(lcPlayerView, "Guide: %s", e.what());
    }
    // The panel went away meanwhile: nobody shows this answer.
    if (!self)
        co_return;
    self->fetching_ = false;
    self->entries_ = guideCards(entries, client->now());
    self->loading_ = false;
    Q_EMIT self->entriesChanged();
}

} // namespace koru42
