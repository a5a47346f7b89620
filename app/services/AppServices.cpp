#include "AppServices.h"

#include "AppSettings.h"
#include "BackHandlers.h"
#include "CatalogRevision.h"
#include "DeviceKind.h"
#include "Favorites.h"
#include "OnDemand.h"
#include "Playback.h"
#include "PlaylistImports.h"
#include "PortalClient.h"
#include "ServicesLog.h"
#include "StartSequence.h"
#include "Store.h"
#include "UpdateService.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>

namespace koru42 {

QCoro::Task<AppServices*> AppServices::start(const QString& databasePath, EngineOptions engineOptions,
                                             PortalEndpoint portal) {
    auto database = std::make_unique<Store>(databasePath);
    auto settings = std::make_unique<AppSettings>(database.get());
    auto deviceKind = detectDeviceKind();
    // Both go to the store worker at once; the schema is created or upgraded by whichever is first.
    auto loading = settings->load();
    auto seeding = database->ensureDemoCatalog();
    std::exception_ptr failure;
    try {
        co_await loading;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await seeding;
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    auto checking = database->isWritable();
    const bool writable = co_await checking;
    const DeviceKind kind = co_await deviceKind;
    auto* services = new AppServices(database.release(), kind, settings.release(), std::move(engineOptions),
                                     std::move(portal));
    services->storeReadOnly_ = !writable;
    services->favorites()->watch();
    services->locks()->watch();
    services->locks()->checkOffer();
    services->reminders()->start();
    auto loadingPin = services->parentalPin()->load();
    co_await loadingPin;
    if (writable) {
        services->imports()->startGuideSchedule();
        services->imports()->startRefreshSchedule();
    }
    co_return services;
}

AppServices::AppServices(Store* database, DeviceKind deviceKind, AppSettings* settings,
                         EngineOptions engineOptions, PortalEndpoint portal, QObject* parent)
    : QObject(parent), database_(database), deviceKind_(deviceKind), settings_(settings) {
    database_->setParent(this);
    settings_->setParent(this);
    onDemand_ = std::make_unique<OnDemandClient>(*database_);
    playback_ = new Playback(database_, onDemand_.get(), onDemand_.get(), std::move(engineOptions), this);
    revision_ = new CatalogRevision(this);
    // The portal client imports through the service, and the service sends saves through the portal
    // client: the service is made first and learns the sending once the client exists.
    imports_ = new PlaylistImports(database_, revision_, this);
    portal_ = new PortalClient(database_, *imports_, deviceKind_, portal, this);
    imports_->setPublish([portal = portal_](qint64 playlistId) { portal->pushPlaylist(playlistId); });
    updates_ = new UpdateService(database_, portal, this);
    favorites_ = new Favorites(database_, this);
    plays_ = new PlayRequests(database_, playback_, this);
    locks_ = new ParentalLocks(database_, revision_, this);
    playback_->setPlayGate(locks_->playGate());
    reminders_ = new Reminders(database_->guide(), database_->catalog(), *plays_, this);
    parentalPin_ = new ParentalPin(*database_, this);
    // The locks ask the PIN service, and its state and the PIN's removal reach the store through them;
    // without a PIN, existing locks stay shut.
    locks_->setQuestion(
        {[pin = parentalPin_] { return pin->isOpen(); },
         [pin = parentalPin_](std::function<void()> action) { pin->whenOpen(std::move(action)); }});
    parentalPin_->setLockProbe([curation = &database_->curation()] { return curation->hasLocks(); });
    connect(parentalPin_, &ParentalPin::openChanged, locks_,
            [locks = locks_](bool open) { locks->setOpen(open); });
    connect(parentalPin_, &ParentalPin::pinRemoved, locks_, [locks = locks_] { locks->removeAll(); });
    back_ = new BackHandlers(this);
    startSequence_ = new StartSequence(
        database_, playback_, portal_, updates_, [this] { revision_->bump(); }, this);
}

bool AppServices::setPortalEndpoint(const PortalEndpoint& portal) {
    return portal_->setEndpoint(portal) && updates_->setEndpoint(portal);
}

AppServices::~AppServices() {
    // The store goes last: the other services may still issue work while they are destroyed.
    pip_.reset();
    delete startSequence_;
    delete back_;
    delete parentalPin_;
    delete reminders_;
    delete plays_;
    delete locks_;
    delete favorites_;
    delete updates_;
    delete portal_;
    delete imports_;
    delete playback_;
    onDemand_.reset();
    delete settings_;
    delete database_;
}

PipController* AppServices::pip() const {
    if (!pip_)
        pip_ = std::make_unique<PipController>();
    return pip_.get();
}

CatalogStore* AppServices::catalog() const {
    return &database_->catalog();
}

UserListStore* AppServices::userLists() const {
    return &database_->userLists();
}

CurationStore* AppServices::curation() const {
    return &database_->curation();
}

GuideStore* AppServices::guide() const {
    return &database_->guide();
}

void AppServices::quit() {
    // Once: a second way out while playback stops (another Escape, the window's close) changes nothing.
    if (quitting_)
        return;
    quitting_ = true;
    Q_EMIT quitRequested();
    stopAndQuit();
}

QCoro::Task<void> AppServices::stopAndQuit() {
    // Stopping saves the position of what plays, so the next start can resume it.
    try {
        auto stopping = playback_->stop();
        co_await stopping;
    } catch (const std::exception& error) {
        qCDebug(lcServices).noquote() << "playback not stopped cleanly:" << error.what();
    }
    end_();
}

// ---- ServiceScope ----

namespace {
AppServices* g_services = nullptr;
}

void ServiceScope::setInstance(AppServices* services) {
    g_services = services;
}
AppServices* ServiceScope::of() {
    return g_services;
}

ServiceScope* ServiceScope::create(QQmlEngine*, QJSEngine*) {
    auto* scope = new ServiceScope();
    QJSEngine::setObjectOwnership(scope, QJSEngine::JavaScriptOwnership);
    return scope;
}

} // namespace koru42
