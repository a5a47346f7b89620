/*
 * Works out where a live channel sits in the list it was picked from, a provider category or the
 * live favorites, and finds neighbours for stepping through that list. A LiveContext carries the
 * category, sort, position, size and whether it is the favorites list; liveNeighbour returns the
 * next item together with a context for its new position.
 */
#include "LiveList.h"

#include "AppDatabase.h"
#include "ItemKey.h"

namespace koru42 {

namespace {

// A non-negative remainder, so that stepping back from the first entry lands on the last.
int wrapIndex(int index, int count) {
    // Example: index -1 with count 5 gives ((-1 % 5) + 5) % 5 = 4; the callers pass a count above
    // one.
    return ((index % count) + count) % count;
}

} // namespace

QCoro::Task<LiveContext> providerContextOf(AppDatabase& database, MediaItem item) {
    auto locating = database.catalog().providerIndexOf(item);
    const int index = co_await locating;
    auto counting = database.catalog().countItems(MediaKind::live, item.categoryId);
    const int count = co_await counting;
    // The position is taken in provider order within the item's category, so later steps fetch
    // pages with that same sort.
    co_return LiveContext{item.categoryId, SortMode::Provider, index, count, false};
}

QCoro::Task<std::optional<LiveContext>> favoritesContextOf(AppDatabase& database, QString key) {
    auto reading = database.userLists().favoriteItems(MediaKind::live);
    const QList<MediaItem> list = co_await reading;
    for (int p = 0; p < list.size(); ++p) {
        // Entries are matched by favorite key; an item no longer among the favorites gives no
        // context.
        if (favoriteKey(list[p]) == key)
            co_return LiveContext{std::nullopt, SortMode::Provider, p, int(list.size()), true};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<LiveStep>> liveNeighbour(AppDatabase& database, LiveContext context, int delta) {
    if (context.favorites) {
        auto reading = database.userLists().favoriteItems(MediaKind::live);
        const QList<MediaItem> favorites = co_await reading;
        // The favorites are read again on every step, so additions or removals since the context
        // was built are counted.
        if (favorites.size() <= 1)
            co_return std::nullopt;
        const int count = int(favorites.size());
        const int index = wrapIndex(context.index + delta, count);
        co_return LiveStep{favorites[index], LiveContext{std::nullopt, context.sort, index, count, true}};
    }
    // With one channel or none there is nowhere to step.
    if (context.count <= 1)
        co_return std::nullopt;
    const int index = wrapIndex(context.index + delta, context.count);
    // One row at that place of the very list the user saw, not the whole list.
    auto fetching = database.catalog().itemsPage(MediaKind::live, index, 1, context.categoryId, context.sort);
    const QList<MediaItem> rows = co_await fetching;
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return LiveStep{rows.first(), context.at(index)};
}

QCoro::Task<int> liveListSize(AppDatabase& database, LiveContext context) {
    if (!context.favorites)
        co_return context.count;
    auto reading = database.userLists().favoriteItems(MediaKind::live);
    const QList<MediaItem> favorites = co_await reading;
    co_return int(favorites.size());
}

} // namespace koru42
