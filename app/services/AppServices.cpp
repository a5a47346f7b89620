#include "AppServices.h"

#include "AppSettings.h"
#include "PortalClient.h"
#include "UpdateService.h"
#include "AppDatabase.h"
#include "DeviceKind.h"
#include "OnDemand.h"
#include "Playback.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJSEngine>
#include <QQmlEngine>

namespace koru42 {

QCoro::Task<AppServices*> AppServices::start(const QString& databasePath) {
    auto database = std::make_unique<AppDatabase>(databasePath);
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
    auto* services = new AppServices(database.release(), kind, settings.release());
    services->storeReadOnly_ = !writable;
    services->watchFavoriteKeys();
    co_return services;
}

AppServices::AppServices(AppDatabase* database, DeviceKind deviceKind, AppSettings* settings, QObject* parent)
    : QObject(parent), database_(database), deviceKind_(deviceKind), settings_(settings) {
    database_->setParent(this);
    settings_->setParent(this);
    onDemand_ = std::make_unique<OnDemandClient>(*database_);
    playback_ = new Playback(database_, onDemand_.get(), this);
    portal_ = new PortalClient(database_, deviceKind_, this);
    updates_ = new UpdateService(database_, this);
}

AppServices::~AppServices() {
    favoriteKeysWatch_.cancel();
    // The store goes last: the other services may still issue work while they are destroyed.
    delete updates_;
    delete portal_;
    delete playback_;
    onDemand_.reset();
    delete settings_;
    delete database_;
}

void AppServices::setEditingFavorites(bool editing) {
    if (editing == editingFavorites_)
        return;
    editingFavorites_ = editing;
    Q_EMIT editingFavoritesChanged();
}

int AppServices::catalogChanged() {
    const int before = catalogRevision_++;
    Q_EMIT catalogRevisionChanged();
    return before;
}

void AppServices::addBackHandler(const QObject* owner, BackHandler handler) {
    for (const Handler& h : std::as_const(backHandlers_)) {
        if (h.owner == owner)
            return;
    }
    backHandlers_.append({owner, std::move(handler)});
}

void AppServices::removeBackHandler(const QObject* owner) {
    backHandlers_.removeIf([owner](const Handler& h) { return h.owner == owner; });
}

void AppServices::addBackHandler(QObject* owner, const QJSValue& handler) {
    if (!handler.isCallable())
        return;
    addBackHandler(owner, [handler]() mutable { return handler.call().toBool(); });
    // A screen that is destroyed without unregistering must not leave a dangling handler.
    connect(
        owner, &QObject::destroyed, this, [this, owner] { removeBackHandler(owner); }, Qt::UniqueConnection);
}

bool AppServices::handleBack() {
    // A copy, so handlers may unregister themselves (or others) while the walk goes on.
    const QList<Handler> handlers = backHandlers_;
    for (auto it = handlers.crbegin(); it != handlers.crend(); ++it) {
        if (it->handler())
            return true;
    }
    return false;
}

void AppServices::watchFavoriteKeys() {
    if (favoriteKeysWatch_.isActive())
        return;
    favoriteKeysWatch_ = database_->watchFavoriteKeys(this, [this](QSet<QString> keys) {
        favoriteKeys_ = std::move(keys);
        Q_EMIT favoriteKeysChanged();
    });
}

void AppServices::startAfterFirstFrame() {
    if (startSequenceStarted_)
        return;
    startSequenceStarted_ = true;
    runStartSequence();
}

QCoro::Task<void> AppServices::runStartSequence() {
    // Each task is bound before it is awaited: awaiting a temporary miscompiles with GCC 12.
    try {
        auto preferences = playback_->loadPreferences();
        co_await preferences;
        auto resume = playback_->resumeLast();
        co_await resume;
        auto portalStart = portal_->start([this] { catalogChanged(); });
        co_await portalStart;
        auto check = updates_->check();
        co_await check;
    } catch (const std::exception& error) {
        qDebug().noquote() << "start sequence ended early:" << error.what();
    } catch (...) {
        qDebug() << "start sequence ended early";
    }
    startSequenceRan_ = true;
}

void AppServices::toggleFavorite(const QVariantMap& item) {
    const QString key = item.value(QStringLiteral("itemKey")).toString();
    if (!key.isEmpty())
        toggleFavoriteByKey(key);
}

QCoro::Task<void> AppServices::toggleFavoriteByKey(QString itemKey) {
    try {
        auto lookup = database_->itemByKey(itemKey);
        const std::optional<MediaItem> item = co_await lookup;
        if (!item)
            co_return;
        auto toggle = database_->toggleFavorite(*item);
        co_await toggle;
    } catch (const std::exception& error) {
        qDebug().noquote() << "favourite not changed:" << error.what();
    }
}

void AppServices::quit() {
    stopAndQuit();
}

QCoro::Task<void> AppServices::stopAndQuit() {
    // Stopping saves the position of what plays, so the next start can resume it.
    try {
        auto stopping = playback_->stop();
        co_await stopping;
    } catch (const std::exception& error) {
        qDebug().noquote() << "playback not stopped cleanly:" << error.what();
    }
    QCoreApplication::exit(0);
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
