/*
 * Starts playback of an item the user picked: what already plays only brings the player forward,
 * live channels get a list context, films and series with a single address ask where to start, and
 * other series fetch their episode list first. Before the screen is asked or shown a hint it is
 * checked to be still alive, and a start without an answer plays nothing.
 */
#include "PlayActions.h"

#include "AppDatabase.h"
#include "ItemKey.h"
#include "Localization.h"

#include <algorithm>

namespace koru42 {

namespace {

QCoro::Task<std::optional<std::chrono::milliseconds>>
startPosition(const PlayItemScreen& screen, std::optional<HistoryEntry> history, QString title) {
    // Nothing worth resuming starts at zero without a question; a nullopt result tells the caller
    // not to play.
    const auto offered = resumablePosition(history);
    if (!offered)
        co_return std::chrono::milliseconds(0);
    if (!screen.alive())
        co_return std::nullopt;
    auto asking = screen.askStartPosition(*offered, title);
    co_return co_await asking;
}

} // namespace

std::optional<std::chrono::milliseconds> resumablePosition(const std::optional<HistoryEntry>& history) {
    if (!history || history->positionMs < kContinueMinPositionMs)
        return std::nullopt;
    if (history->durationMs &&
        double(history->positionMs) >= kContinueFinishedFraction * double(*history->durationMs))
        return std::nullopt;
    return std::chrono::milliseconds(history->positionMs);
}

QCoro::Task<void> playItem(Playback& playback, AppDatabase& database, MediaItem item,
                           std::optional<LiveContext> live, PlayItemScreen screen) {
    // Matching ids mean a second pick of the playing item does not restart it.
    if (playback.hasPlayer() && playback.kind() && playback.item() && playback.item()->id == item.id) {
        screen.openFullscreenPlayer();
        co_return;
    }
    const QString key = favoriteKey(item);
    // A series with its own stream address plays like a film; only series without one go through
    // the episode list.
    if (item.kind != MediaKind::series || !item.streamUrl.isEmpty()) {
        if (item.streamUrl.isEmpty()) {
            if (screen.alive())
                screen.showHint(tr(QStringLiteral(
                    "Zu diesem Beispiel-Eintrag gibt es kein Video. Lade eine echte Playlist.")));
            co_return;
        }
        if (item.kind == MediaKind::live) {
            // Without a context from the list the user came from, the channel is placed by
            // provider order in its category.
            if (!live) {
                auto locating = database.catalog().providerIndexOf(item);
                const int index = co_await locating;
                auto counting = database.catalog().countItems(MediaKind::live, item.categoryId);
                const int count = co_await counting;
                live = LiveContext{item.categoryId, SortMode::Provider, index, count, false};
            }
            auto playing = playback.playLive(item, *live);
            co_await playing;
            co_return;
        }
        auto reading = database.userLists().historyFor(key);
        const std::optional<HistoryEntry> history = co_await reading;
        // The history read can outlast the screen; nothing more happens if it was closed
        // meanwhile.
        if (!screen.alive())
            co_return;
        auto asking = startPosition(screen, history, item.name);
        const auto start = co_await asking;
        if (!start)
            co_return;
        auto playing = playback.playMovie(item, *start);
        co_await playing;
        co_return;
    }

    SeriesInfo info;
    try {
        auto fetching = playback.episodes()->fetchSeriesInfo(item);
        info = co_await fetching;
    } catch (const SeriesInfoException& e) {
        // A failed episode fetch shows its message instead of playing.
        if (screen.alive())
            screen.showHint(e.message());
        co_return;
    }
    auto reading = database.userLists().historyFor(key);
    const std::optional<HistoryEntry> history = co_await reading;
    const qint64 remembered = history && history->episodeIndex ? *history->episodeIndex : 0;
    // A remembered index past a list that has since shrunk lands on the last episode: index 12
    // with 10 episodes gives 9.
    const int index = int(std::clamp<qint64>(remembered, 0, info.episodes.size() - 1));
    if (!screen.alive())
        co_return;
    const Episode& episode = info.episodes[index];
    const QString title =
        QStringLiteral("%1 · S%2 E%3").arg(item.name).arg(episode.season).arg(episode.episode);
    auto asking = startPosition(screen, history, title);
    const auto start = co_await asking;
    if (!start)
        co_return;
    auto playing = playback.playEpisodes(item, info, index, *start);
    co_await playing;
}

} // namespace koru42
