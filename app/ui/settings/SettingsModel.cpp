#include "SettingsModel.h"

#include "AppDatabase.h"
#include "AppServices.h"
#include "Localization.h"
#include "PlaylistImports.h"
#include "PortalClient.h"
#include "UserListStore.h"

#include <algorithm>

namespace koru42 {

namespace {

const QString kLanguageKey = QStringLiteral("language");

} // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::setServices(AppServices* services) {
    if (services == services_)
        return;
    services_ = services;
    watch_.cancel();
    if (services_) {
        watch_ = services_->database()->userLists().watchPlaylists(this, [this](QList<Playlist> rows) {
            playlists_ = std::move(rows);
            loaded_ = true;
            Q_EMIT playlistsChanged();
        });
    }
    Q_EMIT servicesChanged();
}

QVariantList SettingsModel::playlists() const {
    QVariantList list;
    list.reserve(playlists_.size());
    for (const Playlist& row : playlists_)
        list.append(QVariantMap{{QStringLiteral("id"), row.id}, {QStringLiteral("name"), row.name}});
    return list;
}

QVariantMap SettingsModel::playlistRow(qint64 id) const {
    for (const Playlist& row : playlists_) {
        if (row.id != id)
            continue;
        return {{QStringLiteral("id"), row.id},
                {QStringLiteral("name"), row.name},
                {QStringLiteral("kind"), row.kind},
                {QStringLiteral("url"), row.url},
                {QStringLiteral("username"), row.username.value_or(QString())},
                {QStringLiteral("password"), row.password.value_or(QString())},
                {QStringLiteral("epgUrl"), row.epgUrl.value_or(QString())}};
    }
    return {};
}

void SettingsModel::setProgressText(const QString& text) {
    if (text == progressText_)
        return;
    progressText_ = text;
    Q_EMIT progressTextChanged();
}

void SettingsModel::setReloading(bool on) {
    if (on == reloading_)
        return;
    reloading_ = on;
    Q_EMIT reloadingChanged();
}

void SettingsModel::reload(qint64 id) {
    if (reloading_ || !services_)
        return;
    const auto it = std::find_if(playlists_.cbegin(), playlists_.cend(),
                                 [id](const Playlist& row) { return row.id == id; });
    if (it == playlists_.cend())
        return;
    setReloading(true);
    runReload(QPointer<SettingsModel>(this), services_->imports(), *it);
}

QCoro::Task<void> SettingsModel::runReload(QPointer<SettingsModel> self, PlaylistImports* imports,
                                           Playlist row) {
    // The progress starts with the service's first step, before this call returns.
    auto importing = imports->reload(std::move(row), [self](const QString& text) {
        if (self)
            self->setProgressText(text);
    });
    const ImportOutcome outcome = co_await importing;
    if (!self)
        co_return;
    self->setReloading(false);
    self->setProgressText(QString());
    Q_EMIT self->reported(outcome.summary ? koru42::tr(QStringLiteral("Geladen")) + QStringLiteral(": ") +
                                                outcome.summary->describe()
                                          : outcome.failure);
}

void SettingsModel::remove(qint64 id) {
    if (!services_)
        return;
    const auto it = std::find_if(playlists_.cbegin(), playlists_.cend(),
                                 [id](const Playlist& row) { return row.id == id; });
    if (it != playlists_.cend())
        runRemove(QPointer<SettingsModel>(this), services_, *it);
}

QCoro::Task<void> SettingsModel::runRemove(QPointer<SettingsModel> self, AppServices* services,
                                           Playlist row) {
    // The portal copy first: deleted here alone, the next sync would bring the playlist back.
    auto unpublishing = services->portal()->deleteRemote(row);
    co_await unpublishing;
    auto deleting = services->database()->userLists().deletePlaylist(row.id);
    co_await deleting;
    services->revision()->bump();
    if (self)
        Q_EMIT self->removed(row.id);
}

void SettingsModel::chooseLanguage(const QString& code) {
    const AppLanguage language = appLanguageFromCode(code);
    applyLanguage(language);
    if (services_)
        // Not awaited: the switch is on screen already; a failed write only loses it for the next start.
        services_->database()->writeSetting(kLanguageKey, appLanguageCode(language));
}

} // namespace koru42
