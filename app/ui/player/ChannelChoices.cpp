/*
 * Fixes the channel sheet's list once QML has set all three handles: componentComplete copies the
 * playing live context and makes the source, a ListSource filled asynchronously with live
 * favourites or a PagedItems over the store's category and sort, then emits ready so the
 * properties bound to it are read. play hands a loaded entry to playback.
 */
#include "ChannelChoices.h"

#include "Playback.h"
#include "PlayerViewLog.h"
#include "Store.h"
#include "UserListStore.h"

#include <QDebug>

#include <exception>

namespace koru42 {

ChannelChoices::ChannelChoices(QObject* parent) : QObject(parent) {}

Playback* ChannelChoices::playback() const {
    return playback_;
}

Store* ChannelChoices::store() const {
    return store_;
}

UserListStore* ChannelChoices::userLists() const {
    return userLists_;
}

ChannelChoices::~ChannelChoices() {
    // Only a paged source is disposed; either kind is created with this object as parent.
    if (auto* paged = qobject_cast<PagedItems*>(source_))
        paged->dispose();
}

// The setters only store the handle; the list is built in componentComplete alone, so a handle set
// later changes nothing shown.
void ChannelChoices::setPlayback(Playback* playback) {
    if (playback_ == playback)
        return;
    playback_ = playback;
    Q_EMIT handlesChanged();
}

void ChannelChoices::setStore(Store* store) {
    if (store_ == store)
        return;
    store_ = store;
    Q_EMIT handlesChanged();
}

void ChannelChoices::setUserLists(UserListStore* userLists) {
    if (userLists_ == userLists)
        return;
    userLists_ = userLists;
    Q_EMIT handlesChanged();
}

void ChannelChoices::componentComplete() {
    // The list is fixed now: a zap while the sheet is open does not change what it shows.
    if (!playback_ || !store_ || !userLists_ || source_)
        return;
    // Nothing live playing: ready is not emitted and available stays false.
    if (playback_->kind() != PlaybackKind::live || !playback_->live())
        return;
    context_ = *playback_->live();
    if (context_->favorites) {
        auto* list = new ListSource(this);
        source_ = list;
        fillFavorites(QPointer<ChannelChoices>(this), QPointer<ListSource>(list));
    } else {
        auto* paged = new PagedItems(*store_, MediaKind::live, context_->categoryId, context_->sort, this);
        source_ = paged;
        paged->init();
    }
    Q_EMIT ready();
}

QCoro::Task<void> ChannelChoices::fillFavorites(QPointer<ChannelChoices> self, QPointer<ListSource> list) {
    try {
        auto reading = self->userLists_->favoriteItems(MediaKind::live);
        QList<MediaItem> items = co_await reading;
        // Checked after the await: if the sheet or its list went away meanwhile, the items are
        // dropped.
        if (self && list)
            list->setItems(std::move(items));
    } catch (const std::exception& error) {
        // The sheet stays empty; the channel plays on.
        qCWarning(lcPlayerView).noquote() << "live favourites not read:" << error.what();
    }
}

QString ChannelChoices::leading(int index, const QVariant& item) const {
    const QVariant number = item.toMap().value(QStringLiteral("channelNumber"));
    // E.g. index 2 shows "3" in favourites or without a number; channelNumber 105 shows "105".
    if (favorites() || !number.isValid() || number.isNull())
        return QString::number(index + 1);
    return number.toString();
}

bool ChannelChoices::play(int index) {
    if (!playback_ || !context_ || !source_)
        return false;
    const std::optional<MediaItem> item = source_->itemAt(index);
    // A row whose page is not loaded yet has no entry here.
    if (!item)
        return false;
    // Started, not awaited: the sheet closes at once.
    playback_->playLive(*item, context_->at(index));
    return true;
}

} // namespace koru42
