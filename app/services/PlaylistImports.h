#pragma once

#include "CatalogImporter.h"
#include "GuideImporter.h"
#include "Records.h"
#include "SourceConfig.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace koru42 {

class Store;
class CatalogRevision;

// How an import ended: the summary, or the sentence for the user.
struct ImportOutcome {
    std::optional<ImportSummary> summary;
    QString failure;
};

// Every import of a playlist runs here, from the first progress step to what follows it: the catalog
// revision bumped so the screens rebuild, a playlist the user saved sent on to the portal, a failure
// worded for the user. The screens, the portal sync (and later the guide and scheduled refreshes) ask
// it; none of them runs `CatalogImporter` alone.
//
// The portal client imports what the portal holds through this service, and this service sends a
// saved playlist to the portal. So that neither needs the other to exist first, the sending is a
// function handed in (`setPublish`, by the container) and the portal client takes the service.
class PlaylistImports : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
public:
    using Progress = CatalogImporter::Progress;
    // Sends a stored playlist to the portal. Not awaited: a slow portal must not hold up the editor.
    using Publish = std::function<void(qint64 playlistId)>;

    PlaylistImports(Store* database, CatalogRevision* revision, QObject* parent = nullptr);
    ~PlaylistImports() override;

    void setPublish(Publish publish) { publish_ = std::move(publish); }

    // How long each download of an import may take (and an account check made for one).
    int providerTimeoutMs() const { return providerTimeoutMs_; }
    void setProviderTimeoutMs(int timeoutMs) { providerTimeoutMs_ = timeoutMs; }

    // What the user entered in the playlist editor, into `playlistId`'s row when editing. Reports
    // "Starte …" before it returns, then the importer's steps. A success bumps the revision and sends
    // the playlist to the portal.
    QCoro::Task<ImportOutcome> save(SourceConfig config, std::optional<qint64> playlistId,
                                    Progress onProgress);
    // A stored playlist again from its source, with the same steps as `save`. A success bumps the
    // revision; the portal has the playlist already.
    QCoro::Task<ImportOutcome> reload(Playlist playlist, Progress onProgress);
    // A playlist the portal holds, with the portal's id stored alongside (into `playlistId`'s row when
    // it is here already). Never sent back, and the revision is left alone: the sync reports once for
    // everything it changed. The failure names the playlist and nothing else.
    QCoro::Task<ImportOutcome> importFromPortal(SourceConfig config, qint64 remoteId,
                                                std::optional<qint64> playlistId);

    // The programme guides, read in the background one playlist at a time: after every successful
    // import, and again once a playlist's guides are 12 hours old (looked at shortly after the start
    // and then every half hour). A failure stays with its source and keeps the previous guide.
    void refreshGuides(qint64 playlistId);
    void startGuideSchedule();
    // Looks now which playlists' guides are due, and reads them.
    QCoro::Task<void> refreshDueGuides();
    void setGuideOptions(GuideImportOptions options);
    bool guidesRefreshing() const { return guideRunning_; }

    // Playlists refresh by themselves as each one's schedule says (`Playlist::refreshEvery`: off, at
    // each start, or every so many hours, every 24 by default), in the background, one at a time,
    // through `run` like every import; looked at shortly after the start and then every 15 minutes.
    // The time and the failure of each such refresh stay with the playlist (its settings row shows
    // them); a failure keeps the catalog and interrupts nothing.
    void startRefreshSchedule();
    // Looks now which playlists are due, and refreshes them.
    QCoro::Task<void> refreshDuePlaylists();
    bool playlistsRefreshing() const { return refreshRunning_; }
    Q_INVOKABLE void setRefreshEvery(qint64 playlistId, qint64 every);
    // Seconds since 1970, UTC; tests set the time.
    void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

Q_SIGNALS:
    // One playlist's guides were read; `failures` holds a sentence per source that failed.
    void guidesRefreshed(qint64 playlistId, const QStringList& failures);
    // A scheduled refresh of a playlist ended; `failure` is empty after a success.
    void playlistRefreshed(qint64 playlistId, const QString& failure);

private:
    enum class Origin { user, reload, portal, scheduled };
    QCoro::Task<void> runRefreshQueue();
    qint64 now() const;
    QCoro::Task<ImportOutcome> run(Origin origin, SourceConfig config, std::optional<qint64> playlistId,
                                   ImportOptions options, Progress onProgress);

    QCoro::Task<void> runGuideQueue();

    Store* database_;
    CatalogRevision* revision_;
    Publish publish_;
    int providerTimeoutMs_ = kProviderTimeoutMs;
    GuideImportOptions guideOptions_;
    std::unique_ptr<GuideImporter> guides_;
    QList<qint64> guideQueue_;
    bool guideRunning_ = false;
    QTimer guideSchedule_;
    std::function<qint64()> clock_;
    QList<Playlist> refreshQueue_;
    bool refreshRunning_ = false;
    QSet<qint64> refreshedThisRun_;
    QTimer refreshSchedule_;
};

// Whether a playlist's scheduled refresh is due at `now`; `thisRun` says whether it was refreshed
// since the program started.
bool refreshDue(const Playlist& playlist, qint64 now, bool thisRun);

// How old a playlist's guides may grow before they are read again.
inline constexpr qint64 kGuideRefreshSeconds = 12 * 3600;

// The text of a failure as the settings screens show it: an import failure's own sentence, anything
// else after "Unerwarteter Fehler: " with the addresses' account parts hidden.
QString importFailureText(const std::exception& error);

// The source a stored playlist was imported from.
SourceConfig sourceOf(const Playlist& playlist);

} // namespace koru42
