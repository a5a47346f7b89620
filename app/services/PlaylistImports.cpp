#include "PlaylistImports.h"

#include "CatalogRevision.h"
#include "Localization.h"
#include "LogRedaction.h"
#include "Store.h"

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
    : QObject(parent), database_(database), revision_(revision) {}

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
    co_return outcome;
}

} // namespace koru42
