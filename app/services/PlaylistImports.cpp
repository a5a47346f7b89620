#include "PlaylistImports.h"

#include "CatalogRevision.h"
#include "Localization.h"
#include "LogRedaction.h"
#include "Store.h"

#include <QDateTime>
#include <QPointer>

namespace koru42 {

QString importFailureText(const std::exception& error) {
    if (const auto* userMessage = dynamic_cast<const UserMessageError*>(&error))
        return userMessage->message();
    // The text of an unforeseen failure may quote an address with its account in it.
    return koru42::tr(QStringLiteral("Unerwarteter Fehler")) + QStringLiteral(": ") +
           redactAddresses(QString::fromUtf8(error.what()));
}

SourceConfig sourceOf(const Playlist& playlist) {
    SourceConfig config;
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
    guideSchedule_.setInterval(30 * 60 * 1000);
    connect(&guideSchedule_, &QTimer::timeout, this, [this] { refreshDueGuides(); });
}

PlaylistImports::~PlaylistImports() = default;

void PlaylistImports::setGuideOptions(GuideImportOptions options) {
    guideOptions_ = options;
    guides_ = std::make_unique<GuideImporter>(*database_, std::move(options));
}

void PlaylistImports::startGuideSchedule() {
    // The first look waits until the start's own work is done.
    QTimer::singleShot(30 * 1000, this, [this] { refreshDueGuides(); });
    guideSchedule_.start();
}

void PlaylistImports::refreshGuides(qint64 playlistId) {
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
        outcome.summary = co_await importing;
    } catch (const std::exception& error) {
        outcome.failure = importFailureText(error);
    } catch (...) {
        outcome.failure = koru42::tr(QStringLiteral("Unerwarteter Fehler"));
    }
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
    if (origin != Origin::portal)
        revision_->bump();
    if (origin == Origin::user && publish_)
        publish_(outcome.summary->playlistId);
    refreshGuides(outcome.summary->playlistId);
    co_return outcome;
}

} // namespace koru42
