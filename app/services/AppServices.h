#pragma once

#include "DeviceKind.h"
#include "StoreWatch.h"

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

class AppDatabase;
class AppSettings;
class Playback;
class PortalClient;
class UpdateService;
class OnDemandClient;

// The service container: created once at start-up, alive until the process ends. Every screen
// reaches it through ServiceScope.
class AppServices : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("AppSettings.h")
    Q_MOC_INCLUDE("PortalClient.h")
    Q_MOC_INCLUDE("UpdateService.h")
    Q_MOC_INCLUDE("Playback.h")
    QML_ELEMENT
    QML_UNCREATABLE("created at start-up")
    Q_PROPERTY(koru42::AppSettings* settings READ settings CONSTANT)
    Q_PROPERTY(koru42::Playback* playback READ playback CONSTANT)
    Q_PROPERTY(koru42::PortalClient* portal READ portal CONSTANT)
    Q_PROPERTY(koru42::UpdateService* updates READ updates CONSTANT)
    Q_PROPERTY(koru42::DeviceKind deviceKind READ deviceKind CONSTANT)
    Q_PROPERTY(
        bool editingFavorites READ editingFavorites WRITE setEditingFavorites NOTIFY editingFavoritesChanged)
    Q_PROPERTY(int catalogRevision READ catalogRevision NOTIFY catalogRevisionChanged)
    Q_PROPERTY(int favoriteCount READ favoriteCount NOTIFY favoriteKeysChanged)
    Q_PROPERTY(bool storeReadOnly READ storeReadOnly CONSTANT)
public:
    using BackHandler = std::function<bool()>;

    // Opens the store at `databasePath` and builds the container. Fails with the store's error.
    static QCoro::Task<AppServices*> start(const QString& databasePath);

    AppServices(AppDatabase* database, DeviceKind deviceKind, AppSettings* settings,
                QObject* parent = nullptr);
    ~AppServices() override;

    AppDatabase* database() const { return database_; }
    // The store could not be written when it was opened: nothing the user changes is kept. The
    // shell says so at start.
    bool storeReadOnly() const { return storeReadOnly_; }
    DeviceKind deviceKind() const { return deviceKind_; }
    AppSettings* settings() const { return settings_; }
    Playback* playback() const { return playback_; }
    PortalClient* portal() const { return portal_; }
    UpdateService* updates() const { return updates_; }
    OnDemandClient* onDemand() const { return onDemand_.get(); }

    bool editingFavorites() const { return editingFavorites_; }
    void setEditingFavorites(bool editing);

    const QSet<QString>& favoriteKeys() const { return favoriteKeys_; }
    int favoriteCount() const { return int(favoriteKeys_.size()); }
    Q_INVOKABLE bool isFavoriteKey(const QString& key) const { return favoriteKeys_.contains(key); }

    int catalogRevision() const { return catalogRevision_; }
    // Bumps the revision (catalog screens rebuild) and returns the value before.
    Q_INVOKABLE int catalogChanged();

    // Back-key handlers of open screens, oldest first; `owner` identifies a handler, so adding it
    // twice keeps one entry.
    void addBackHandler(const QObject* owner, BackHandler handler);
    void removeBackHandler(const QObject* owner);
    Q_INVOKABLE void addBackHandler(QObject* owner, const QJSValue& handler);
    Q_INVOKABLE void removeBackHandlerOf(QObject* owner) { removeBackHandler(owner); }
    int backHandlerCount() const { return int(backHandlers_.size()); }
    // Offers a back press to the handlers, newest first; true when one took it.
    Q_INVOKABLE bool handleBack();

    // Keeps favoriteKeys equal to the favourites table; a second call does nothing.
    void watchFavoriteKeys();

    // The background work that waits for the first frame: player preferences, resuming the last
    // title, the portal start and the update check, one after the other. Runs once; a failing step
    // ends the sequence silently.
    Q_INVOKABLE void startAfterFirstFrame();
    QCoro::Task<void> runStartSequence();
    bool startSequenceRan() const { return startSequenceRan_; }

    // Adds the entry (a map as item sources give it) to the favourites, or removes it. Failures are
    // not reported; the star follows favoriteKeys.
    Q_INVOKABLE void toggleFavorite(const QVariantMap& item);
    QCoro::Task<void> toggleFavoriteByKey(QString itemKey);

    // Ends the process with exit code 0 (the power button), after playback has stopped.
    Q_INVOKABLE void quit();
    QCoro::Task<void> stopAndQuit();

Q_SIGNALS:
    void editingFavoritesChanged();
    void catalogRevisionChanged();
    void favoriteKeysChanged();

private:

    AppDatabase* database_;
    DeviceKind deviceKind_;
    AppSettings* settings_;
    Playback* playback_;
    PortalClient* portal_;
    UpdateService* updates_;
    std::unique_ptr<OnDemandClient> onDemand_;
    struct Handler {
        const QObject* owner;
        BackHandler handler;
    };
    QList<Handler> backHandlers_;
    bool editingFavorites_ = false;
    QSet<QString> favoriteKeys_;
    StoreWatch favoriteKeysWatch_;
    int catalogRevision_ = 0;
    bool storeReadOnly_ = false;
    bool startSequenceStarted_ = false;
    bool startSequenceRan_ = false;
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
