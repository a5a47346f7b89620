#pragma once

#include "Records.h"
#include "StoreWatch.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

class AppServices;
class PlaylistImports;

// The state and actions of the settings screen: the stored playlists as the store delivers them, a
// playlist's reload (with its progress text) and deletion, and the interface language.
class SettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("AppServices.h")
    Q_PROPERTY(koru42::AppServices* services READ services WRITE setServices NOTIFY servicesChanged)
    // The playlists (never the demo), oldest first: maps of id and name.
    Q_PROPERTY(QVariantList playlists READ playlists NOTIFY playlistsChanged)
    // False until the store delivered the list for the first time.
    Q_PROPERTY(bool loaded READ loaded NOTIFY playlistsChanged)
    Q_PROPERTY(bool reloading READ reloading NOTIFY reloadingChanged)
    // What the running reload does right now.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
public:
    explicit SettingsModel(QObject* parent = nullptr);

    AppServices* services() const { return services_; }
    void setServices(AppServices* services);
    QVariantList playlists() const;
    bool loaded() const { return loaded_; }
    bool reloading() const { return reloading_; }
    const QString& progressText() const { return progressText_; }

    // The stored row for the editor (with its account), or empty when it is gone.
    Q_INVOKABLE QVariantMap playlistRow(qint64 id) const;
    // Imports the playlist again from its source; `reported` with the outcome.
    Q_INVOKABLE void reload(qint64 id);
    // Deletes the playlist's portal copy, then the playlist with its catalog. `removed` when done.
    Q_INVOKABLE void remove(qint64 id);
    // Applies the interface language at once and keeps it for the next start.
    Q_INVOKABLE void chooseLanguage(const QString& code);

Q_SIGNALS:
    void servicesChanged();
    void playlistsChanged();
    void reloadingChanged();
    void progressTextChanged();
    // The outcome of a reload, for the message bar.
    void reported(const QString& text);
    void removed(qint64 id);

private:
    static QCoro::Task<void> runReload(QPointer<SettingsModel> self, PlaylistImports* imports, Playlist row);
    static QCoro::Task<void> runRemove(QPointer<SettingsModel> self, AppServices* services, Playlist row);
    void setProgressText(const QString& text);
    void setReloading(bool on);

    AppServices* services_ = nullptr;
    StoreWatch watch_;
    QList<Playlist> playlists_;
    bool loaded_ = false;
    bool reloading_ = false;
    QString progressText_;
};

} // namespace koru42
