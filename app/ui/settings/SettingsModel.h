#pragma once

#include "CatalogRevision.h"
#include "CatalogStore.h"
#include "GuideRecords.h"
#include "GuideStore.h"
#include "PlaylistImports.h"
#include "PortalClient.h"
#include "Records.h"
#include "Store.h"
#include "StoreWatch.h"
#include "UserListStore.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// The state and actions of the settings screen: the stored playlists as the store delivers them, a
// playlist's reload (with its progress text) and deletion, how much of each playlist's guide is there
// (and why its last read failed), and the interface language.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The playlists are listed and deleted there.
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists WRITE setUserLists NOTIFY handlesChanged)
    // Reloads run there.
    Q_PROPERTY(koru42::PlaylistImports* imports READ imports WRITE setImports NOTIFY handlesChanged)
    // A deleted playlist's portal copy goes first.
    Q_PROPERTY(koru42::PortalClient* portal READ portal WRITE setPortal NOTIFY handlesChanged)
    // Bumped after a deletion.
    Q_PROPERTY(koru42::CatalogRevision* revision READ revision WRITE setRevision NOTIFY handlesChanged)
    // The live channels per playlist.
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog WRITE setCatalog NOTIFY handlesChanged)
    // The live channels with a guide, and the guide sources' last errors.
    Q_PROPERTY(koru42::GuideStore* guide READ guide WRITE setGuide NOTIFY handlesChanged)
    // Keeps the chosen language for the next start.
    Q_PROPERTY(koru42::Store* store READ store WRITE setStore NOTIFY handlesChanged)
    // The playlists (never the demo), oldest first: maps of id, name, liveChannels, guideChannels,
    // hasGuide (a guide source or a channel with a guide) and guideError (the last failed read of one of
    // its sources, as a sentence; empty when none failed).
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY playlistsChanged)
    // False until the store delivered the list for the first time.
    Q_PROPERTY(bool loaded READ loaded NOTIFY playlistsChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
    // What the running reload does right now.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
public:
    explicit SettingsModel(QObject* parent = nullptr);

    UserListStore* userLists() const { return userLists_; }
    void setUserLists(UserListStore* userLists);
    PlaylistImports* imports() const { return imports_; }
    void setImports(PlaylistImports* imports);
    PortalClient* portal() const { return portal_; }
    void setPortal(PortalClient* portal);
    CatalogRevision* revision() const { return revision_; }
    void setRevision(CatalogRevision* revision);
    Store* store() const { return store_; }
    void setStore(Store* store);
    CatalogStore* catalog() const { return catalog_; }
    void setCatalog(CatalogStore* catalog);
    GuideStore* guide() const { return guide_; }
    void setGuide(GuideStore* guide);
    QVariantList playlists() const;
    bool loaded() const { return loaded_; }
    bool reloading() const { return reloading_; }
    const QString& progressText() const { return progressText_; }

    // The stored row for the editor (with its account), or empty when it is gone.
    Q_INVOKABLE QVariantMap playlistRow(qint64 id) const;
    // Imports the playlist again from its source; `reported` with the outcome.
    Q_INVOKABLE void reload(qint64 id);
    // How often the playlist refreshes by itself (kRefreshOff, kRefreshAtStart or hours).
    Q_INVOKABLE void setRefreshEvery(qint64 id, qint64 every);
    // Deletes the playlist's portal copy, then the playlist with its catalog. `removed` when done.
    Q_INVOKABLE void remove(qint64 id);
    // Applies the interface language at once and keeps it for the next start.
    Q_INVOKABLE void chooseLanguage(const QString& code);

Q_SIGNALS:
    void handlesChanged();
    void playlistsChanged();
    void reloadingChanged();
    void progressTextChanged();
    // The outcome of a reload, for the message bar.
    void reported(const QString& text);
    void removed(qint64 id);

private:
    static QCoro::Task<void> runReload(QPointer<SettingsModel> self, PlaylistImports* imports, Playlist row);
    static QCoro::Task<void> runRemove(QPointer<SettingsModel> self, QPointer<PortalClient> portal,
                                       QPointer<UserListStore> userLists, QPointer<CatalogRevision> revision,
                                       Playlist row);
    void setProgressText(const QString& text);
    // Reads the guide sources again (their errors are not watched).
    void readGuideSources();
    static QCoro::Task<void> loadGuideSources(QPointer<SettingsModel> self, QPointer<GuideStore> guide);
    void setReloading(bool on);

    QPointer<UserListStore> userLists_;
    QPointer<PlaylistImports> imports_;
    QPointer<PortalClient> portal_;
    QPointer<CatalogRevision> revision_;
    QPointer<Store> store_;
    QPointer<CatalogStore> catalog_;
    QPointer<GuideStore> guide_;
    StoreWatch watch_;
    StoreWatch liveCountsWatch_;
    StoreWatch guideCountsWatch_;
    QHash<qint64, int> liveCounts_;
    QHash<qint64, int> guideCounts_;
    QList<GuideSource> guideSources_;
    QList<Playlist> playlists_;
    bool loaded_ = false;
    bool reloading_ = false;
    QString progressText_;
};

} // namespace koru42
