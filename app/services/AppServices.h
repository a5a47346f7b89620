#pragma once

#include "BackHandlers.h"
#include "CatalogRevision.h"
#include "DeviceKind.h"
#include "Favorites.h"
#include "MpvPlayer.h"
#include "ParentalLocks.h"
#include "ParentalPin.h"
#include "PipController.h"
#include "PlayRequests.h"
#include "PortalEndpoint.h"
#include "ProviderHttp.h"
#include "Reminders.h"
#include "StartSequence.h"
#include "StoreWatch.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace koru42 {

class Store;
class CatalogStore;
class UserListStore;
class CurationStore;
class GuideStore;
class AppSettings;
class Playback;
class PortalClient;
class UpdateService;
class OnDemandClient;
class PlaylistImports;

// The service container: created once at start-up, alive until the process ends. It creates and owns
// the services and hands each what it needs; screens reach it through ServiceScope.
class AppServices : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("AppSettings.h")
    Q_MOC_INCLUDE("PortalClient.h")
    Q_MOC_INCLUDE("UpdateService.h")
    Q_MOC_INCLUDE("Playback.h")
    Q_MOC_INCLUDE("Store.h")
    Q_MOC_INCLUDE("OnDemand.h")
    Q_MOC_INCLUDE("PlaylistImports.h")
    QML_ELEMENT
    QML_UNCREATABLE("created at start-up")
    Q_PROPERTY(koru42::AppSettings* settings READ settings CONSTANT)
    Q_PROPERTY(koru42::Playback* playback READ playback CONSTANT)
    Q_PROPERTY(koru42::PortalClient* portal READ portal CONSTANT)
    Q_PROPERTY(koru42::UpdateService* updates READ updates CONSTANT)
    Q_PROPERTY(koru42::Favorites* favorites READ favorites CONSTANT)
    Q_PROPERTY(koru42::PlayRequests* plays READ plays CONSTANT)
    // The parental locks: locking, the PIN asked before a locked entry, the adult categories offered.
    Q_PROPERTY(koru42::ParentalLocks* locks READ locks CONSTANT)
    // The guide's reminders and the notice before a programme starts.
    Q_PROPERTY(koru42::Reminders* reminders READ reminders CONSTANT)
    // The parental lock's PIN and the unlock it grants.
    Q_PROPERTY(koru42::ParentalPin* parentalPin READ parentalPin CONSTANT)
    Q_PROPERTY(koru42::BackHandlers* back READ back CONSTANT)
    Q_PROPERTY(koru42::StartSequence* startSequence READ startSequence CONSTANT)
    Q_PROPERTY(koru42::PipController* pip READ pip CONSTANT)
    Q_PROPERTY(koru42::DeviceKind deviceKind READ deviceKind CONSTANT)
    Q_PROPERTY(koru42::CatalogRevision* revision READ revision CONSTANT)
    Q_PROPERTY(koru42::PlaylistImports* imports READ imports CONSTANT)
    Q_PROPERTY(koru42::Store* store READ store CONSTANT)
    Q_PROPERTY(koru42::CatalogStore* catalog READ catalog CONSTANT)
    Q_PROPERTY(koru42::UserListStore* userLists READ userLists CONSTANT)
    Q_PROPERTY(koru42::CurationStore* curation READ curation CONSTANT)
    // The stored programme guide (XMLTV): now and next, the current programme of each channel.
    Q_PROPERTY(koru42::GuideStore* guide READ guide CONSTANT)
    // The provider's guide, film details and series episodes, for the player's panels.
    Q_PROPERTY(koru42::OnDemandClient* onDemand READ onDemand CONSTANT)
    Q_PROPERTY(bool storeReadOnly READ storeReadOnly CONSTANT)
public:
    // Opens the store at `databasePath` and builds the container. Fails with the store's error.
    // `engineOptions` go to the media engine (tests: no audio or video output).
    // `portal` is where the portal is: the program passes PortalEndpoint::built(); without one nothing
    // is sent to any portal.
    static QCoro::Task<AppServices*> start(const QString& databasePath, EngineOptions engineOptions = {},
                                           PortalEndpoint portal = {});

    AppServices(Store* database, DeviceKind deviceKind, AppSettings* settings,
                EngineOptions engineOptions = {}, PortalEndpoint portal = {}, QObject* parent = nullptr);
    ~AppServices() override;

    Store* store() const { return database_; }
    // The store could not be written when it was opened: nothing the user changes is kept. The
    // shell says so at start.
    bool storeReadOnly() const { return storeReadOnly_; }
    DeviceKind deviceKind() const { return deviceKind_; }
    AppSettings* settings() const { return settings_; }
    Playback* playback() const { return playback_; }
    PortalClient* portal() const { return portal_; }
    UpdateService* updates() const { return updates_; }
    OnDemandClient* onDemand() const { return onDemand_.get(); }
    Favorites* favorites() const { return favorites_; }
    PlayRequests* plays() const { return plays_; }
    ParentalLocks* locks() const { return locks_; }
    Reminders* reminders() const { return reminders_; }
    ParentalPin* parentalPin() const { return parentalPin_; }
    BackHandlers* back() const { return back_; }
    StartSequence* startSequence() const { return startSequence_; }
    // Points everything that talks to the portal elsewhere; refused (false, nothing changes) unless the
    // base is acceptable (isAcceptablePortalUrl). For tests that run a portal on 127.0.0.1.
    bool setPortalEndpoint(const PortalEndpoint& portal);
    // Made on first use; the window makes it available once it is shown.
    PipController* pip() const;

    CatalogRevision* revision() const { return revision_; }
    // Every playlist import: the editor's save, a reload, the portal's playlists.
    PlaylistImports* imports() const { return imports_; }
    // The store's areas, the narrow handles the screens take.
    CatalogStore* catalog() const;
    UserListStore* userLists() const;
    CurationStore* curation() const;
    GuideStore* guide() const;

    // The one way out (the power button, Escape at the top, the window's close, the system's request):
    // stops playback, so its position is saved, then ends the event loop with exit code 0. Announces
    // quitRequested at once; only the first call counts.
    Q_INVOKABLE void quit();
    QCoro::Task<void> stopAndQuit();
    // What ends the program once playback has stopped; tests that show the window keep their process.
    void setEnd(std::function<void()> end) { end_ = std::move(end); }

Q_SIGNALS:
    void quitRequested();

private:
    Store* database_;
    DeviceKind deviceKind_;
    AppSettings* settings_;
    std::unique_ptr<OnDemandClient> onDemand_;
    Playback* playback_;
    PortalClient* portal_;
    UpdateService* updates_;
    Favorites* favorites_;
    PlayRequests* plays_;
    ParentalLocks* locks_;
    Reminders* reminders_;
    ParentalPin* parentalPin_;
    BackHandlers* back_;
    StartSequence* startSequence_;
    CatalogRevision* revision_;
    PlaylistImports* imports_;
    mutable std::unique_ptr<PipController> pip_;
    bool storeReadOnly_ = false;
    bool quitting_ = false;
    std::function<void()> end_ = [] { QCoreApplication::exit(0); };
};

// Where the interface finds the container: a QML singleton carrying the one instance.
class ServiceScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(koru42::AppServices* services READ services CONSTANT)
public:
    static void setInstance(AppServices* services);
    static AppServices* of();
    static ServiceScope* create(QQmlEngine*, QJSEngine*);

    AppServices* services() const { return of(); }

private:
    explicit ServiceScope(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace koru42
