#include "GuidePanelModel.h"

#include "CatalogStore.h"
#include "GuideStore.h"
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

QVariantList guideCards(const GuideNowNext& stored, const QDateTime& now) {
    QVariantList cards;
    const qint64 at = now.toSecsSinceEpoch();
    for (const std::optional<GuideProgrammeInfo>& programme : {stored.now, stored.next}) {
        if (!programme)
            continue;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(programme->start);
        const bool onNow = programme->start <= at && (!programme->stop || at < *programme->stop);
        // A guide's last programme may have no end: its slot is its start alone.
        QString slot = guideClock(start);
        double progress = 0.0;
        if (programme->stop) {
            slot = guideSlot(start, QDateTime::fromSecsSinceEpoch(*programme->stop));
            if (onNow && *programme->stop > programme->start)
                progress = double(at - programme->start) / double(*programme->stop - programme->start);
        }
        cards.append(QVariantMap{
            {QStringLiteral("title"), programme->title},
            {QStringLiteral("slot"), slot},
            {QStringLiteral("now"), onNow},
            {QStringLiteral("progress"), progress},
            {QStringLiteral("description"),
             programme->description.value_or(programme->subTitle.value_or(QString()))},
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

void GuidePanelModel::setGuide(GuideStore* guide) {
    if (guide == guide_)
        return;
    guide_ = guide;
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
    // A new guide read may bring this channel's programmes. The watch's first result is now: the
    // fetch above is still running then and this one is skipped.
    if (guide_)
        guideChanges_ = guide_->watchChanges(this, [this] { fetch(); });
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
    std::optional<MediaItem> item;
    try {
        auto finding = self->catalog_->itemById(self->itemId_);
        item = co_await finding;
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
    const QDateTime now = client->now();
    QVariantList cards = guideCards(entries, now);
    // Nothing from the provider (or no provider to ask): the stored guide's now and next.
    if (cards.isEmpty() && item && item->itemKey && self->guide_) {
        try {
            auto asking = self->guide_->nowNext(item->playlistId, *item->itemKey, now.toSecsSinceEpoch());
            const GuideNowNext stored = co_await asking;
            if (!self)
                co_return;
            cards = guideCards(stored, now);
        } catch (const std::exception& e) {
            qCWarning(lcPlayerView, "Stored guide: %s", e.what());
        }
        if (!self)
            co_return;
    }
    self->fetching_ = false;
    self->entries_ = cards;
    self->loading_ = false;
    Q_EMIT self->entriesChanged();
}

} // namespace koru42
