/*
 * Drives one series detail screen: the four handle setters, setItem and QML's componentComplete
 * each call maybeLoad, which starts one load coroutine once every input is present. The load asks
 * the catalog for the series and playback for its episode list, then ends in loaded or failed,
 * which set the status and the shown season. Playback's changed signal and the player's playlist
 * position feed updatePlaying, which tracks whether this series plays and which episode, and then
 * picks the season again. playEpisode hands off to the start coroutine, which either jumps within
 * the running list or asks about resuming and starts playback.
 */
#include "SeriesDetailModel.h"

#include "BrowseLog.h"
#include "CatalogStore.h"
#include "ItemKey.h"
#include "Localization.h"
#include "PlayRequests.h"
#include "Playback.h"
#include "SeriesPlayback.h"
#include "UserListStore.h"
#include "WatchProgress.h"

#include <QDebug>

namespace koru42 {

namespace {

// Used by loaded when the provider's episode list is empty; translated through koru42::tr where it
// is shown.
const QString kNoEpisodes = QStringLiteral("Zu dieser Serie gibt es keine Folgen.");
// Used by load when the catalog finds no entry for the item's id.
const QString kNoProvider = QStringLiteral("Für diese Serie liefert der Anbieter keine Folgen.");

} // namespace

SeriesDetailModel::SeriesDetailModel(QObject* parent) : QObject(parent) {}

void SeriesDetailModel::setPlayback(Playback* playback) {
    if (playback == playback_)
        return;
    // Drops every connection from the old playback to this object before wiring the new one, so
    // the old one can no longer drive updatePlaying. The player may not exist yet, so followPlayer
    // is tried again on each changed signal.
    if (playback_)
        disconnect(playback_, nullptr, this, nullptr);
    playback_ = playback;
    if (playback_) {
        connect(playback_, &Playback::changed, this, [this] {
            followPlayer();
            updatePlaying();
        });
        followPlayer();
        updatePlaying();
    }
    Q_EMIT handlesChanged();
    maybeLoad();
}

void SeriesDetailModel::setCatalog(CatalogStore* catalog) {
    if (catalog == catalog_)
        return;
    catalog_ = catalog;
    Q_EMIT handlesChanged();
    maybeLoad();
}

void SeriesDetailModel::setUserLists(UserListStore* userLists) {
    if (userLists == userLists_)
        return;
    userLists_ = userLists;
    Q_EMIT handlesChanged();
    maybeLoad();
}

void SeriesDetailModel::setPlays(PlayRequests* plays) {
    if (plays == plays_)
        return;
    plays_ = plays;
    Q_EMIT handlesChanged();
    maybeLoad();
}

void SeriesDetailModel::setItem(const QVariantMap& item) {
    if (item == item_)
        return;
    item_ = item;
    Q_EMIT itemChanged();
    maybeLoad();
}

// QML sets the bound properties before componentComplete, so waiting for it keeps the single load
// from starting on a half-set detail.
void SeriesDetailModel::componentComplete() {
    complete_ = true;
    maybeLoad();
}

// Once per detail: the owner makes a new detail for another series.
void SeriesDetailModel::maybeLoad() {
    // Every gate must hold: component complete, no load started, all four handles set, and an item
    // id that converts to an integer. An item whose id is "abc", or that has no id, never loads.
    bool ok = false;
    const qint64 id = item_.value(QStringLiteral("id")).toLongLong(&ok);
    if (!complete_ || started_ || !hasHandles() || !ok)
        return;
    // Set before the coroutine starts, so later setter calls cannot start a second load. seriesId_
    // is what updatePlaying compares against the series that plays.
    started_ = true;
    seriesId_ = id;
    updatePlaying();
    load(QPointer<SeriesDetailModel>(this), id);
}

QCoro::Task<void> SeriesDetailModel::load(QPointer<SeriesDetailModel> self, qint64 id) {
    // Read while self is surely alive. After each co_await, self is checked, because the QPointer
    // becomes null if the detail was destroyed during the wait.
    Playback* playback = self->playback_;
    try {
        auto finding = self->catalog_->itemById(id);
        const std::optional<MediaItem> series = co_await finding;
        if (!self)
            co_return;
        // No catalog entry for the id counts as the provider delivering nothing for the series.
        if (!series) {
            self->failed(koru42::tr(kNoProvider));
            co_return;
        }
        auto fetching = playback->episodes()->fetchSeriesInfo(*series);
        SeriesInfo info = co_await fetching;
        if (self)
            self->loaded(*series, std::move(info));
    } catch (const SeriesInfoException& e) {
        // SeriesInfoException carries a message of its own to show; other exceptions show their
        // what() text.
        if (self)
            self->failed(e.message());
    } catch (const std::exception& e) {
        if (self)
            self->failed(QString::fromUtf8(e.what()));
    }
}

void SeriesDetailModel::loaded(MediaItem series, SeriesInfo info) {
    // An empty list is handled as a failure, so the ready status always comes with at least one
    // episode.
    if (info.episodes.isEmpty()) {
        failed(koru42::tr(kNoEpisodes));
        return;
    }
    series_ = std::move(series);
    info_ = std::move(info);
    status_ = QStringLiteral("ready");
    // The season and its episode rows are set, and seasonChanged sent, before statusChanged
    // announces ready.
    updateSeason();
    Q_EMIT statusChanged();
}

void SeriesDetailModel::failed(const QString& message) {
    status_ = QStringLiteral("failed");
    errorText_ = message;
    Q_EMIT statusChanged();
}

QVariantList SeriesDetailModel::seasons() const {
    QVariantList out;
    // Stays empty while loading and after a failure.
    if (info_) {
        for (qint64 season : info_->seasons())
            out.append(season);
    }
    return out;
}

// The engine exists from the first play on; its list position tells which episode plays.
void SeriesDetailModel::followPlayer() {
    // Connects once: the player followed stays followed while it exists. Before the first play
    // there is no player, and each Playback::changed tries again.
    if (followedPlayer_ || !playback_ || !playback_->hasPlayer())
        return;
    followedPlayer_ = playback_->player();
    connect(followedPlayer_, &MpvPlayer::playlistPositionChanged, this, &SeriesDetailModel::updatePlaying);
}

void SeriesDetailModel::updatePlaying() {
    const Playback* playback = playback_;
    // Counts as playing only for an episode playback whose series id equals this detail's.
    // seriesId_ stays 0 until loading starts, so nothing matches before then.
    const bool playing = playback && seriesId_ != 0 && playback->kind() == PlaybackKind::episode &&
                         playback->series() && playback->series()->item.id == seriesId_;
    const int current = playing ? playback->episodeIndex() : -1;
    // playingChanged goes out only when the flag or the index actually changed.
    if (playing != playing_ || current != current_) {
        playing_ = playing;
        current_ = current;
        Q_EMIT playingChanged();
    }
    // The shown season may follow the playing episode, so it is chosen again on every call.
    updateSeason();
}

void SeriesDetailModel::selectSeason(int season) {
    // Stored even when no such season exists; updateSeason then falls back to the playing or the
    // first season.
    picked_ = season;
    updateSeason();
}

void SeriesDetailModel::updateSeason() {
    if (!info_)
        return;
    const QList<qint64> seasons = info_->seasons();
    // Order of choice: a picked season that exists, else the season of the playing episode, else
    // the first. With seasons 1, 2 and 3, nothing picked and index 14 playing from season 2, the
    // result is 2.
    qint64 season = seasons.first();
    if (picked_ && seasons.contains(*picked_))
        season = *picked_;
    else if (current_ >= 0 && current_ < info_->episodes.size())
        season = info_->episodes[current_].season;
    // The empty-list check forces the first fill even when the chosen season equals the initial 0.
    if (season == season_ && !episodes_.isEmpty())
        return;
    season_ = season;
    episodes_ = seasonRows(*info_, season);
    Q_EMIT seasonChanged();
}

void SeriesDetailModel::playEpisode(int index) {
    // Ignores calls before loading, indices out of range, and the episode that already plays.
    if (!hasHandles() || !info_ || index < 0 || index >= info_->episodes.size() || index == current_)
        return;
    start(QPointer<SeriesDetailModel>(this), index);
}

QCoro::Task<void> SeriesDetailModel::start(QPointer<SeriesDetailModel> self, int index) {
    // Handles and series data are copied before the first suspension, so a later change on the
    // detail does not alter a start already under way.
    Playback* playback = self->playback_;
    UserListStore* userLists = self->userLists_;
    PlayRequests* plays = self->plays_;
    const MediaItem series = *self->series_;
    const SeriesInfo info = *self->info_;
    try {
        // When this series already plays, the start is a jump within the running list, with no
        // resume question and no history read.
        if (self->playing_) {
            auto jumping = playback->jumpToEpisode(index);
            co_await jumping;
            co_return;
        }
        auto reading = userLists->historyFor(favoriteKey(series));
        const std::optional<HistoryEntry> history = co_await reading;
        if (!self)
            co_return;
        std::chrono::milliseconds startAt{0};
        // Only the remembered episode goes on where it stopped; any other starts from the beginning.
        const auto offered =
            history && history->episodeIndex == qint64(index) ? resumablePosition(history) : std::nullopt;
        if (offered) {
            const QString title = episodeTitle(series.name, info.episodes[index]);
            auto asking = plays->askStartPosition(*offered, title);
            const auto answer = co_await asking;
            // A missing answer means the question was declined, and nothing starts. Otherwise the
            // chosen position is used, which may be zero.
            if (!answer)
                co_return;
            startAt = *answer;
        }
        auto playing = playback->playEpisodes(series, info, index, startAt);
        co_await playing;
    } catch (const std::exception& e) {
        // Failures are only logged; the detail's status does not change when a start fails.
        qCWarning(lcBrowse).noquote() << "starting an episode failed:" << e.what();
    }
}

} // namespace koru42
