#include "SettingsModel.h"

#include "Store.h"
#include "AppServices.h"
#include "CatalogImporter.h"
#include "Localization.h"
#include "PlaylistEditorModel.h"
#include "PortalClient.h"
#include "UserListStore.h"

#include <algorithm>

namespace koru42 {

namespace {

const QString kLanguageKey = QStringLiteral("language");

SourceConfig sourceOf(const Playlist& row) {
    SourceConfig config;
    config.kind = row.kind == QLatin1String("m3u") ? SourceKind::m3u : SourceKind::xtream;
    config.name = row.name;
    config.url = row.url;
    config.username = row.username.value_or(QString());
    config.password = row.password.value_or(QString());
    config.epgUrl = row.epgUrl.value_or(QString());
    return config;
}

} // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::setServices(AppServices* services) {
    if (services == services_)
        return;
    services_ = services;
    watch_.cancel();
    if (services_) {
        watch_ = services_->store()->userLists().watchPlaylists(this, [this](QList<Playlist> rows) {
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
    setProgressText(koru42::tr(QStringLiteral("Starte …")));
    setReloading(true);
    runReload(QPointer<SettingsModel>(this), services_, *it);
}

QCoro::Task<void> SettingsModel::runReload(QPointer<SettingsModel> self, AppServices* services,
                                           Playlist row) {
    QString result;
    try {
        CatalogImporter importer(*services->store(), {.timeoutMs = services->providerTimeoutMs()});
        auto importing = importer.run(
            sourceOf(row),
            [self](const QString& text) {
                if (self)
                    self->setProgressText(text);
            },
            row.id);
        const ImportSummary summary = co_await importing;
        services->revision()->bump();
        result = koru42::tr(QStringLiteral("Geladen")) + QStringLiteral(": ") + summary.describe();
    } catch (const std::exception& error) {
        result = importFailureText(error);
    }
    if (!self)
        co_return;
    self->setReloading(false);
    self->setProgressText(QString());
    Q_EMIT self->reported(result);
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
    auto deleting = services->store()->userLists().deletePlaylist(row.id);
    co_await deleting;
    services->revision()->bump();
    if (self)
        Q_EMIT self->removed(row.id);
}

void SettingsModel::pushPlaylist(qint64 id) {
    if (services_)
        services_->portal()->pushPlaylist(id);
}

void SettingsModel::chooseLanguage(const QString& code) {
    const AppLanguage language = appLanguageFromCode(code);
    applyLanguage(language);
    if (services_)
        // Not awaited: the switch is on screen already; a failed write only loses it for the next start.
        services_->store()->writeSetting(kLanguageKey, appLanguageCode(language));
}

} // namespace koru42
