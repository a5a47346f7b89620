/*
 * Runs every playlist import through one path and owns the two background schedules. save, reload,
 * importFromPortal and the refresh queue all end in run. run builds a CatalogImporter and turns
 * any exception into a sentence for the user. On success it bumps the revision, publishes, or
 * queues a guide read, depending on where the import came from. Scheduled playlist refreshes and
 * guide reads each keep a queue, a running flag and a timer. A due-check appends ids and starts
 * the loop only when none is running, so each queue is drained by one loop at a time.
 */
#include "PlaylistImports.h"

#include "CatalogRevision.h"
#include "Localization.h"
#include "LogRedaction.h"
#include "SqlConnection.h"
#include "Store.h"
#include "UserListStore.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace koru42 {

// A UserMessageError's own message is shown unchanged; any other exception gets the generic prefix
// and its what() text with addresses redacted.
QString importFailureText(const std::exception& error) {
    if (const auto* userMessage = dynamic_cast<const UserMessageError*>(&error))
        return userMessage->message();
    // The text of an unforeseen failure may quote an address with its account in it.
    return koru42::tr(QStringLiteral("Unerwarteter Fehler")) + QStringLiteral(": ") +
           redactAddresses(QString::fromUtf8(error.what()));
}

SourceConfig sourceOf(const Playlist& playlist) {
    SourceConfig config;
    // Any kind other than "m3u" is treated as Xtream, and missing account and guide fields become
    // empty strings.
    config.kind = playlist.kind == QLatin1String("m3u") ? SourceKind::m3u : SourceKind::xtream;
    config.name = playlist.name;
    config.url = playlist.url;
    config.username = playlist.username.value_or(QString());
    config.password = playlist.password.value_or(QString());
    config.epgUrl = playlist.epgUrl.value_or(QString());
    return config;
}

PlaylistImports::PlaylistImports(Store* database, CatalogRevision* revision, QObject* parent)
    : QObject(parent), database_(database), revision_(revision),
      guides_(std::make_unique<GuideImporter>(*database)) {
    // Intervals are in milliseconds (30 minutes here, 15 below); neither timer runs until
    // startGuideSchedule or startRefreshSchedule starts it.
    guideSchedule_.setInterval(30 * 60 * 1000);
    connect(&guideSchedule_, &QTimer::timeout, this, [this] { refreshDueGuides(); });
    refreshSchedule_.setInterval(15 * 60 * 1000);
    connect(&refreshSchedule_, &QTimer::timeout, this, [this] { refreshDuePlaylists(); });
}

// The interval is in hours, with the default when the row sets none. An at-start row is due once
// per process. Otherwise refreshedAt is preferred over lastSync as the last read. Example: every
// 24, last read at 1000, now 87400 gives 86400 >= 86400, so it is due.
bool refreshDue(const Playlist& playlist, qint64 now, bool thisRun) {
    const qint64 every = playlist.refreshEvery.value_or(kRefreshDefaultHours);
    if (every == kRefreshOff)
        return false;
    if (every == kRefreshAtStart)
        return !thisRun;
    const std::optional<qint64> last =
        playlist.refreshedAt
            ? playlist.refreshedAt
            : (playlist.lastSync ? std::optional(playlist.lastSync->toSecsSinceEpoch()) : std::nullopt);
    // A row never read from its source has nothing to refresh on a schedule.
    return last && now - *last >= every * 3600;
}

qint64 PlaylistImports::now() const {
    // Used only by the playlist refresh schedule; the guide schedule reads guideOptions_.clock
    // instead.
    return clock_ ? clock_() : QDateTime::currentSecsSinceEpoch();
}

void PlaylistImports::startRefreshSchedule() {
    // The first look waits until the start's own work is done.
    QTimer::singleShot(20 * 1000, this, [this] { refreshDuePlaylists(); });
    refreshSchedule_.start();
}

void PlaylistImports::setRefreshEvery(qint64 playlistId, qint64 every) {
    database_->run([playlistId, every](SqlConnection& c) {
        // Writes the row only; refreshDuePlaylists reads the rows afresh each time, so the new
        // interval applies from the next look.
        c.run("UPDATE playlists SET refresh_every = ?2 WHERE id = ?1", playlistId, every);
    });
}

QCoro::Task<void> PlaylistImports::refreshDuePlaylists() {
    QPointer<PlaylistImports> self(this);
    auto reading = database_->userLists().userPlaylists();
    const QList<Playlist> playlists = co_await reading;
    if (!self)
        co_return;
    const qint64 at = now();
    for (const Playlist& playlist : playlists) {
        // A playlist already waiting is not queued twice, even if the timer fires again before the
        // queue drains.
        const bool queued = std::any_of(refreshQueue_.cbegin(), refreshQueue_.cend(),
                                        [&](const Playlist& p) { return p.id == playlist.id; });
        if (!queued && refreshDue(playlist, at, refreshedThisRun_.contains(playlist.id)))
            refreshQueue_.append(playlist);
    }
    // A running loop picks up entries appended here because it loops until the queue is empty, so
    // a second loop starts only when none runs.
    if (!refreshRunning_ && !refreshQueue_.isEmpty()) {
        auto running = runRefreshQueue();
        co_await running;
    }
}

QCoro::Task<void> PlaylistImports::runRefreshQueue() {
    QPointer<PlaylistImports> self(this);
    refreshRunning_ = true;
    while (self && !refreshQueue_.isEmpty()) {
        const Playlist playlist = refreshQueue_.takeFirst();
        // Marked before the import, so an at-start playlist is not refreshed again in this process
        // whether or not it succeeds.
        refreshedThisRun_.insert(playlist.id);
        auto refreshing = run(Origin::scheduled, sourceOf(playlist), playlist.id, {}, {});
        const ImportOutcome outcome = co_await refreshing;
        if (!self)
            co_return;
        // A null failure on success clears refresh_error in the row. refreshed_at is set either
        // way, so a failed playlist waits a full interval before the next try.
        const std::optional<QString> failure =
            outcome.summary ? std::nullopt : std::optional(outcome.failure);
        auto noting = database_->run([id = playlist.id, at = now(), failure](SqlConnection& c) {
            c.run("UPDATE playlists SET refreshed_at = ?2, refresh_error = ?3 WHERE id = ?1", id, at,
                  failure);
        });
        co_await noting;
        if (!self)
            co_return;
        Q_EMIT playlistRefreshed(playlist.id, failure.value_or(QString()));
    }
    if (self)
        refreshRunning_ = false;
}

PlaylistImports::~PlaylistImports() = default;

void PlaylistImports::setGuideOptions(GuideImportOptions options) {
    // The options are kept for their clock, which refreshDueGuides reads, and a new GuideImporter
    // built with them replaces the previous one.
    guideOptions_ = options;
    guides_ = std::make_unique<GuideImporter>(*database_, std::move(options));
}

void PlaylistImports::startGuideSchedule() {
    // The first look waits until the start's own work is done.
    QTimer::singleShot(30 * 1000, this, [this] { refreshDueGuides(); });
    guideSchedule_.start();
}

void PlaylistImports::refreshGuides(qint64 playlistId) {
    // A playlist already queued is not added again. The task of runGuideQueue is not awaited; its
    // loop also drains ids appended while it waits.
    if (!guideQueue_.contains(playlistId))
        guideQueue_.append(playlistId);
    if (!guideRunning_)
        runGuideQueue();
}

QCoro::Task<void> PlaylistImports::refreshDueGuides() {
    QPointer<PlaylistImports> self(this);
    auto reading = database_->guide().sources();
    const QList<GuideSource> sources = co_await reading;
    if (!self)
        co_return;
    const qint64 now = guideOptions_.clock ? guideOptions_.clock() : QDateTime::currentSecsSinceEpoch();
    for (const GuideSource& source : sources) {
        // Due when never checked or checked at least 12 hours ago: with now 100000, a checkedAt of
        // 56800 gives 56800 <= 56800, so it is due.
        if (!source.checkedAt || *source.checkedAt <= now - kGuideRefreshSeconds)
            refreshGuides(source.playlistId);
    }
}

QCoro::Task<void> PlaylistImports::runGuideQueue() {
    QPointer<PlaylistImports> self(this);
    guideRunning_ = true;
    while (self && !guideQueue_.isEmpty()) {
        const qint64 playlistId = guideQueue_.takeFirst();
        auto refreshing = guides_->refreshPlaylist(playlistId);
        const GuideRefreshSummary summary = co_await refreshing;
        if (!self)
            co_return;
        Q_EMIT guidesRefreshed(playlistId, summary.failures);
    }
    if (self)
        guideRunning_ = false;
}

// Not coroutines: the first step is on screen before the caller gets the task back, so a screen is
// busy from the moment it asked.
QCoro::Task<ImportOutcome> PlaylistImports::save(SourceConfig config, std::optional<qint64> playlistId,
                                                 Progress onProgress) {
    if (onProgress)
        onProgress(koru42::tr(QStringLiteral("Starte …")));
    return run(Origin::user, std::move(config), playlistId, {}, std::move(onProgress));
}

QCoro::Task<ImportOutcome> PlaylistImports::reload(Playlist playlist, Progress onProgress) {
    if (onProgress)
        onProgress(koru42::tr(QStringLiteral("Starte …")));
    return run(Origin::reload, sourceOf(playlist), playlist.id, {}, std::move(onProgress));
}

QCoro::Task<ImportOutcome> PlaylistImports::importFromPortal(SourceConfig config, qint64 remoteId,
                                                             std::optional<qint64> playlistId) {
    return run(Origin::portal, std::move(config), playlistId,
               ImportOptions{.remoteId = remoteId, .afterStep = {}}, {});
}

QCoro::Task<ImportOutcome> PlaylistImports::run(Origin origin, SourceConfig config,
                                                std::optional<qint64> playlistId, ImportOptions options,
                                                Progress onProgress) {
    QPointer<PlaylistImports> self(this);
    const QString name = config.name;
    ImportOutcome outcome;
    try {
        options.timeoutMs = providerTimeoutMs_;
        CatalogImporter importer(*database_, std::move(options));
        auto importing = importer.run(std::move(config), std::move(onProgress), playlistId);
        // summary stays empty when the importer throws, which the check below treats as a failure.
        outcome.summary = co_await importing;
    } catch (const std::exception& error) {
        outcome.failure = importFailureText(error);
    } catch (...) {
        outcome.failure = koru42::tr(QStringLiteral("Unerwarteter Fehler"));
    }
    // A failed import returns here, before the revision, publish and guide steps.
    if (!outcome.summary) {
        // The portal's playlists load in the background: their message only says which one failed.
        if (origin == Origin::portal)
            outcome.failure = koru42::tr(QStringLiteral("„{name}“ konnte nicht geladen werden."),
                                         {{QStringLiteral("name"), name}});
        co_return outcome;
    }
    // The container may have gone while the import ran (the program closing): nothing follows then.
    if (!self)
        co_return outcome;
    // A refresh that found nothing new leaves the screens as they are.
    const bool changed = !outcome.summary->changes || *outcome.summary->changes != CatalogChanges{};
    // User saves and reloads always bump, portal imports never do, and scheduled refreshes only
    // when something changed. A summary without change counts is taken as changed. So a scheduled
    // run whose changes equal CatalogChanges{} leaves the revision alone.
    if (origin != Origin::portal && (origin != Origin::scheduled || changed))
        revision_->bump();
    // Only the user's own saves go to the portal, and only once a publish function has been set.
    if (origin == Origin::user && publish_)
        publish_(outcome.summary->playlistId);
    // Guides are read after every successful import, portal and scheduled ones included.
    refreshGuides(outcome.summary->playlistId);
    co_return outcome;
}

} // namespace koru42
