#include "LiveList.h"

#include "ItemKey.h"
#include "Store.h"

namespace koru42 {

namespace {

// A non-negative remainder, so that stepping back from the first entry lands on the last.
int wrapIndex(int index, int count) {
    return ((index % count) + count) % count;
}

} // namespace

QCoro::Task<LiveContext> providerContextOf(Store& database, MediaItem item) {
    auto locating = database.catalog().providerIndexOf(item);
    const int index = co_await locating;
    auto counting = database.catalog().countItems(MediaKind::live, item.categoryId);
    const int count = co_await counting;
    co_return LiveContext{item.categoryId, SortMode::Provider, index, count, false};
}

QCoro::Task<std::optional<LiveContext>> favoritesContextOf(Store& database, QString key) {
    auto reading = database.userLists().favoriteItems(MediaKind::live);
    const QList<MediaItem> list = co_await reading;
    for (int p = 0; p < list.size(); ++p) {
        if (favoriteKey(list[p]) == key)
            co_return LiveContext{std::nullopt, SortMode::Provider, p, int(list.size()), true};
    }
    co_return std::nullopt;
}

namespace {

// The list of a context as it is now, with the playing channel's place in it.
struct LivePlace {
    LiveContext list; // `index`: where the channel is, or was when it has left; `count`: entries now
    bool present = false;
    QList<MediaItem> favorites; // the whole list, for favourites only (it is read whole anyway)
};

QCoro::Task<LivePlace> livePlaceOf(Store& database, LiveContext context, QString key) {
    if (context.favorites) {
        auto reading = database.userLists().favoriteItems(MediaKind::live);
        QList<MediaItem> favorites = co_await reading;
        LivePlace place{context, false, std::move(favorites)};
        place.list.categoryId = std::nullopt;
        place.list.count = int(place.favorites.size());
        for (int p = 0; p < place.favorites.size(); ++p) {
            if (favoriteKey(place.favorites[p]) == key) {
                place.list.index = p;
                place.present = true;
                break;
            }
        }
        co_return place;
    }
    auto locating =
        database.catalog().placeInList(MediaKind::live, context.categoryId, context.sort, key, context.index);
    const ListPlace found = co_await locating;
    co_return LivePlace{
        LiveContext{found.categoryId, context.sort, found.index, found.count, false}, found.present, {}};
}

// The entry at `index` (in range) of the list of `place`.
QCoro::Task<std::optional<LiveStep>> liveEntryAt(Store& database, const LivePlace& place, int index) {
    if (place.list.favorites)
        co_return LiveStep{place.favorites[index], place.list.at(index)};
    // One row at that place of the list, not the whole list.
    auto fetching =
        database.catalog().itemsPage(MediaKind::live, index, 1, place.list.categoryId, place.list.sort);
    const QList<MediaItem> rows = co_await fetching;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return LiveStep{rows.first(), place.list.at(index)};
}

} // namespace

QCoro::Task<std::optional<LiveStep>> liveNeighbour(Store& database, LiveContext context, QString key,
                                                   int delta) {
    auto locating = livePlaceOf(database, context, std::move(key));
    const LivePlace place = co_await locating;
    const int count = place.list.count;
    if (count == 0 || (place.present && count == 1))
        co_return std::nullopt;
    // A channel that left the list stood just before the one now in its place.
    const int from = place.present || delta <= 0 ? place.list.index : place.list.index - 1;
    auto fetching = liveEntryAt(database, place, wrapIndex(from + delta, count));
    std::optional<LiveStep> step = co_await fetching;
    co_return step;
}

QCoro::Task<LiveNumber> liveChannelNumber(Store& database, LiveContext context, QString key, int number) {
    auto locating = livePlaceOf(database, context, std::move(key));
    const LivePlace place = co_await locating;
    if (number < 1 || number > place.list.count)
        co_return LiveNumber{};
    if (place.present && number == place.list.index + 1)
        co_return LiveNumber{true, std::nullopt};
    auto fetching = liveEntryAt(database, place, number - 1);
    std::optional<LiveStep> step = co_await fetching;
    co_return LiveNumber{true, std::move(step)};
}

} // namespace koru42
