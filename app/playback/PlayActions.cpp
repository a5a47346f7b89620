#include "PlayActions.h"

#include "ItemKey.h"
#include "LastPlay.h"
#include "Localization.h"
#include "Store.h"
#include "WatchProgress.h"

#include <QDateTime>

namespace koru42 {

namespace {

QCoro::Task<std::optional<std::chrono::milliseconds>>
startPosition(const PlayItemScreen& screen, std::optional<HistoryEntry> history, QString title) {
    const auto offered = resumablePosition(history);
    if (!offered)
        co_return std::chrono::milliseconds(0);
    if (!screen.alive())
        co_return std::nullopt;
    auto asking = screen.askStartPosition(*offered, title);
    co_return co_await asking;
}

} // namespace

QCoro::Task<void> playItem(Playback& playback, Store& database, MediaItem item,
                           std::optional<LiveContext> live, PlayItemScreen screen) {
    // A channel whose past programme plays is not what was asked for: asking for the channel means
    // going live, not the big player over the recording.
    if (playback.hasPlayer() && playback.kind() && playback.kind() != PlaybackKind::catchup &&
        playback.item() && playback.item()->id == item.id) {
        // Asking for the title again means watching it: a paused one would open as a still picture
        // without its controls.
        playback.player()->play();
        screen.openFullscreenPlayer();
        co_return;
    }
    auto gating = playback.mayStart(item, screen.mayAskForPin);
    const bool allowed = co_await gating;
    if (!allowed)
        co_return;
    const QString key = favoriteKey(item);
    if (item.kind != MediaKind::series || !item.streamUrl.isEmpty()) {
        if (item.streamUrl.isEmpty()) {
            if (screen.alive())
                screen.showHint(tr(QStringLiteral(
                    "Zu diesem Beispiel-Eintrag gibt es kein Video. Lade eine echte Playlist.")));
            co_return;
        }
        if (item.kind == MediaKind::live) {
            if (!live) {
                auto locating = providerContextOf(database, item);
                live = co_await locating;
            }
            auto playing = playback.playLive(item, *live);
            co_await playing;
            co_return;
        }
        auto reading = database.userLists().historyFor(key);
        const std::optional<HistoryEntry> history = co_await reading;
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
        if (screen.alive())
            screen.showHint(e.message());
        co_return;
    }
    if (info.episodes.isEmpty())
        co_return;
    auto reading = database.userLists().historyFor(key);
    const std::optional<HistoryEntry> history = co_await reading;
    const int index = rememberedEpisode(history, info);
    if (!screen.alive())
        co_return;
    auto asking = startPosition(screen, history, episodeTitle(item.name, info.episodes[index]));
    const auto start = co_await asking;
    if (!start)
        co_return;
    auto playing = playback.playEpisodes(item, info, index, *start);
    co_await playing;
}

QCoro::Task<void> playCatchup(Playback& playback, Store& database, MediaItem channel,
                              CatchupProgramme programme, PlayItemScreen screen) {
    const std::optional<CatchupPlay>& playing = playback.catchup();
    if (playback.hasPlayer() && playback.kind() == PlaybackKind::catchup && playing &&
        playing->channel.id == channel.id && playing->programme.start == programme.start) {
        playback.player()->play();
        screen.openFullscreenPlayer();
        co_return;
    }
    auto gating = playback.mayStart(channel, screen.mayAskForPin);
    const bool allowed = co_await gating;
    if (!allowed)
        co_return;
    // Returning from the archive leads into the list the channel plays in now, if it plays.
    std::optional<LiveContext> live;
    if (playback.kind() == PlaybackKind::live && playback.item() && playback.item()->id == channel.id)
        live = playback.live();
    // Each programme played keeps a position of its own: those that can play no more go first.
    auto dropping = database.userLists().dropLapsedCatchupHistory(QDateTime::currentSecsSinceEpoch());
    co_await dropping;
    auto reading = database.userLists().historyFor(catchupHistoryKey(channel, programme.start));
    const std::optional<HistoryEntry> history = co_await reading;
    if (!screen.alive())
        co_return;
    auto asking = startPosition(screen, history, catchupTitle(channel, programme));
    const auto start = co_await asking;
    if (!start)
        co_return;
    auto starting = playback.playCatchup(channel, programme, *start, live);
    const bool started = co_await starting;
    if (!started && screen.alive())
        screen.showHint(tr(QStringLiteral("Diese Sendung ist nicht im Archiv des Senders.")));
}

QCoro::Task<void> resumeLast(Playback& playback, Store& database) {
    auto reading = readLastPlay(database);
    const std::optional<LastPlay> last = co_await reading;
    if (!last)
        co_return;
    auto finding = database.catalog().itemByKey(last->key);
    const std::optional<MediaItem> item = co_await finding;
    if (!item || (playback.hasPlayer() && playback.kind()))
        co_return;
    std::optional<LiveContext> live;
    if (item->kind == MediaKind::live && last->favorites) {
        auto locating = favoritesContextOf(database, last->key);
        live = co_await locating;
    }
    // The same start as from a list, with the stored position taken as the answer to the question.
    // A locked title is not asked for at start: it stays unplayed until chosen again.
    PlayItemScreen unattended;
    unattended.mayAskForPin = false;
    unattended.askStartPosition = [](std::chrono::milliseconds position,
                                     QString) -> QCoro::Task<std::optional<std::chrono::milliseconds>> {
        co_return position;
    };
    auto playing = playItem(playback, database, *item, live, std::move(unattended));
    co_await playing;
}

} // namespace koru42
