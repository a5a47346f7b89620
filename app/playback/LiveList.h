#pragma once

#include "Records.h"
#include "ViewSettings.h"

#include <QCoroTask>

#include <optional>

namespace koru42 {

class Store;

// The live list a channel was started from, so that its neighbours can be found again.
struct LiveContext {
    std::optional<qint64> categoryId; // null for all channels and for favourites
    SortMode sort = SortMode::Provider;
    int index = 0; // 0-based place of the current channel
    int count = 0; // entries of the list when it was captured
    bool favorites = false;

    LiveContext at(int newIndex) const {
        LiveContext copy = *this;
        copy.index = newIndex;
        return copy;
    }
};

// A channel with its place in the list it is played from.
struct LiveStep {
    MediaItem item;
    LiveContext context;
};

// The provider's order of the channel's own category: where a channel started outside a list belongs.
QCoro::Task<LiveContext> providerContextOf(Store& database, MediaItem item);
// The channel's place among the live favourites; nothing when it is not one of them.
QCoro::Task<std::optional<LiveContext>> favoritesContextOf(Store& database, QString key);
// The list may have changed since the context was taken (a favourite removed, a channel hidden or moved,
// a re-import): the playing channel, `key`, is looked up in the list as it is now.

// The channel `delta` places away from the playing one, wrapping at both ends; when the playing channel
// has left the list, from the place it had (+1 gives the channel that moved into it). Nothing when the
// list has no other channel.
QCoro::Task<std::optional<LiveStep>> liveNeighbour(Store& database, LiveContext context, QString key,
                                                   int delta);

// A channel number typed while `key` plays: whether the list has that 1-based place now, and the channel
// there unless it is the one playing (or cannot be read).
struct LiveNumber {
    bool exists = false;
    std::optional<LiveStep> step;
};
QCoro::Task<LiveNumber> liveChannelNumber(Store& database, LiveContext context, QString key, int number);

} // namespace koru42
