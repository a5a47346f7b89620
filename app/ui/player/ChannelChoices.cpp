#include "ChannelChoices.h"

#include "Store.h"
#include "AppServices.h"
#include "Playback.h"
#include "PlayerViewLog.h"

#include <QDebug>

#include <exception>

namespace koru42 {

ChannelChoices::ChannelChoices(QObject* parent) : QObject(parent) {}

ChannelChoices::~ChannelChoices() {
    if (auto* paged = qobject_cast<PagedItems*>(source_))
        paged->dispose();
}

void ChannelChoices::setServices(AppServices* services) {
    if (services_ == services)
        return;
    services_ = services;
    Q_EMIT servicesChanged();
}

void ChannelChoices::componentComplete() {
    // The list is fixed now: a zap while the sheet is open does not change what it shows.
    if (!services_ || source_)
        return;
    const Playback* playback = services_->playback();
    if (playback->kind() != PlaybackKind::live || !playback->live())
        return;
    context_ = *playback->live();
    if (context_->favorites) {
        auto* list = new ListSource(this);
        source_ = list;
        fillFavorites(QPointer<ChannelChoices>(this), QPointer<ListSource>(list));
    } else {
        auto* paged = new PagedItems(*services_->store(), MediaKind::live, context_->categoryId,
                                     context_->sort, this);
        source_ = paged;
        paged->init();
    }
    Q_EMIT ready();
}

QCoro::Task<void> ChannelChoices::fillFavorites(QPointer<ChannelChoices> self, QPointer<ListSource> list) {
    try {
        auto reading = self->services_->store()->userLists().favoriteItems(MediaKind::live);
        QList<MediaItem> items = co_await reading;
        if (self && list)
            list->setItems(std::move(items));
    } catch (const std::exception& error) {
        // The sheet stays empty; the channel plays on.
        qCWarning(lcPlayerView).noquote() << "live favourites not read:" << error.what();
    }
}

QString ChannelChoices::leading(int index, const QVariant& item) const {
    const QVariant number = item.toMap().value(QStringLiteral("channelNumber"));
    if (favorites() || !number.isValid() || number.isNull())
        return QString::number(index + 1);
    return number.toString();
}

bool ChannelChoices::play(int index) {
    if (!services_ || !context_ || !source_)
        return false;
    const std::optional<MediaItem> item = source_->itemAt(index);
    if (!item)
        return false;
    // Started, not awaited: the sheet closes at once.
    services_->playback()->playLive(*item, context_->at(index));
    return true;
}

} // namespace koru42
