/*
 * Connects the settings screen to the stores and services QML hands it. Each setter keeps a
 * guarded pointer and emits handlesChanged, and the user list, catalog and guide setters also
 * replace a store watch whose callback refills a cache: rows, live counts or guide counts.
 * playlists() joins those caches with the separately read guide sources into one map per playlist
 * on every call. Reload, removal and the guide source read run as coroutines that hold the model
 * only through a QPointer, so a model destroyed mid-run stops touching its own state.
 */
#include "SettingsModel.h"

#include "CatalogRevision.h"
#include "Localization.h"
#include "PlaylistImports.h"
#include "PortalClient.h"
#include "SettingsLog.h"
#include "Store.h"
#include "UserListStore.h"

#include <algorithm>
#include <exception>

namespace koru42 {

namespace {

// The setting key under which chooseLanguage keeps the language code.
const QString kLanguageKey = QStringLiteral("language");

} // namespace

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {}

void SettingsModel::setUserLists(UserListStore* userLists) {
    if (userLists_ == userLists)
        return;
    userLists_ = userLists;
    // The old store's watch is cancelled before a new one starts; with a null store the last rows
    // stay and loaded_ keeps its value.
    watch_.cancel();
    if (userLists_) {
        // Each delivery replaces the whole list, so the first delivery is what turns loaded from
        // false to true.
        watch_ = userLists_->watchPlaylists(this, [this](QList<Playlist> rows) {
            playlists_ = std::move(rows);
            loaded_ = true;
            Q_EMIT playlistsChanged();
            // An import sets the playlist's guide sources.
            readGuideSources();
        });
    }
    // One signal serves all seven handle properties, so QML rereads every handle on any change.
    Q_EMIT handlesChanged();
}

void SettingsModel::setImports(PlaylistImports* imports) {
    if (imports_ == imports)
        return;
    imports_ = imports;
    Q_EMIT handlesChanged();
}

void SettingsModel::setPortal(PortalClient* portal) {
    if (portal_ == portal)
        return;
    portal_ = portal;
    Q_EMIT handlesChanged();
}

void SettingsModel::setRevision(CatalogRevision* revision) {
    if (revision_ == revision)
        return;
    revision_ = revision;
    Q_EMIT handlesChanged();
}

void SettingsModel::setCatalog(CatalogStore* catalog) {
    if (catalog_ == catalog)
        return;
    catalog_ = catalog;
    // Same pattern as the user list watch: cancel, then watch the new catalog if there is one.
    liveCountsWatch_.cancel();
    if (catalog_) {
        // Counts are keyed by playlist id; playlistsChanged fires because playlists() reads them.
        liveCountsWatch_ = catalog_->watchLiveCounts(this, [this](QHash<qint64, int> counts) {
            liveCounts_ = std::move(counts);
            Q_EMIT playlistsChanged();
        });
    }
    Q_EMIT handlesChanged();
}

void SettingsModel::setGuide(GuideStore* guide) {
    if (guide_ == guide)
        return;
    guide_ = guide;
    guideCountsWatch_.cancel();
    if (guide_) {
        guideCountsWatch_ = guide_->watchChannelCounts(this, [this](QHash<qint64, int> counts) {
            guideCounts_ = std::move(counts);
            Q_EMIT playlistsChanged();
            // A guide read that changed the matches has also changed its source.
            readGuideSources();
        });
    }
    Q_EMIT handlesChanged();
}

// Starts the read and returns at once without awaiting the task; the result arrives later through
// playlistsChanged.
void SettingsModel::readGuideSources() {
    if (guide_)
        loadGuideSources(QPointer<SettingsModel>(this), guide_);
}

// Static with a QPointer so that, after the await, a destroyed model is noticed instead of written
// to.
QCoro::Task<void> SettingsModel::loadGuideSources(QPointer<SettingsModel> self, QPointer<GuideStore> guide) {
    QList<GuideSource> sources;
    try {
        auto reading = guide->sources(std::nullopt);
        sources = co_await reading;
    } catch (const std::exception& e) {
        qCWarning(lcSettings, "Guide sources: %s", e.what());
        co_return;
    }
    if (!self)
        co_return;
    self->guideSources_ = std::move(sources);
    Q_EMIT self->playlistsChanged();
}

void SettingsModel::setStore(Store* store) {
    if (store_ == store)
        return;
    store_ = store;
    Q_EMIT handlesChanged();
}

// For each playlist, every guide source is scanned; the guide error shown is the first failing
// source in list order.
QVariantList SettingsModel::playlists() const {
    QVariantList list;
    list.reserve(playlists_.size());
    for (const Playlist& row : playlists_) {
        bool hasSource = false;
        QString error;
        for (const GuideSource& source : guideSources_) {
            if (source.playlistId != row.id)
                continue;
            hasSource = true;
            if (error.isEmpty() && source.error)
                error = *source.error;
        }
        // A playlist with no entry counts as 0, so hasGuide then rests on the sources alone.
        const int guided = guideCounts_.value(row.id);
        list.append(
            QVariantMap{{QStringLiteral("id"), row.id},
                        {QStringLiteral("name"), row.name},
                        {QStringLiteral("liveChannels"), liveCounts_.value(row.id)},
                        {QStringLiteral("guideChannels"), guided},
                        {QStringLiteral("hasGuide"), hasSource || guided > 0},
                        {QStringLiteral("guideError"), error},
                        {QStringLiteral("refreshEvery"), row.refreshEvery.value_or(kRefreshDefaultHours)},
                        // When the list was last read, in ms for QML's Date; 0 when never.
                        {QStringLiteral("refreshedAt"),
                         row.refreshedAt ? *row.refreshedAt * 1000
                                         : (row.lastSync ? row.lastSync->toMSecsSinceEpoch() : qint64(0))},
                        {QStringLiteral("refreshError"), row.refreshError.value_or(QString())}});
    }
    return list;
}

// Linear search; the optional account fields become empty strings, and an unknown id gives an
// empty map.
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

// The equality guard keeps repeated progress texts from re-emitting the signal.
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

// Without an import service the call is silently ignored.
void SettingsModel::setRefreshEvery(qint64 id, qint64 every) {
    if (imports_)
        imports_->setRefreshEvery(id, every);
}

// Only one reload at a time: reloading_ stays true until runReload finishes, and an unknown id
// does nothing and reports nothing.
void SettingsModel::reload(qint64 id) {
    if (reloading_ || !imports_)
        return;
    const auto it = std::find_if(playlists_.cbegin(), playlists_.cend(),
                                 [id](const Playlist& row) { return row.id == id; });
    if (it == playlists_.cend())
        return;
    setReloading(true);
    // The row is passed by value, so later list deliveries cannot change the reload's input.
    runReload(QPointer<SettingsModel>(this), imports_, *it);
}

QCoro::Task<void> SettingsModel::runReload(QPointer<SettingsModel> self, PlaylistImports* imports,
                                           Playlist row) {
    // The progress starts with the service's first step, before this call returns.
    auto importing = imports->reload(std::move(row), [self](const QString& text) {
        if (self)
            self->setProgressText(text);
    });
    // Nothing is reset if the model is gone after the await.
    const ImportOutcome outcome = co_await importing;
    if (!self)
        co_return;
    // Guide sources are reread first because the import may have changed them; reloading and the
    // progress text are cleared before reporting.
    self->readGuideSources();
    self->setReloading(false);
    self->setProgressText(QString());
    // Success gives the translated "Geladen" followed by ": " and the summary; otherwise the
    // failure text alone.
    Q_EMIT self->reported(outcome.summary ? koru42::tr(QStringLiteral("Geladen")) + QStringLiteral(": ") +
                                                outcome.summary->describe()
                                          : outcome.failure);
}

// Needs all three of portal, user lists and revision; an unknown id does nothing.
void SettingsModel::remove(qint64 id) {
    if (!portal_ || !userLists_ || !revision_)
        return;
    const auto it = std::find_if(playlists_.cbegin(), playlists_.cend(),
                                 [id](const Playlist& row) { return row.id == id; });
    if (it != playlists_.cend())
        runRemove(QPointer<SettingsModel>(this), portal_, userLists_, revision_, *it);
}

// self is needed only for the final signal, so the deletion runs to the end even if the model is
// destroyed meanwhile.
QCoro::Task<void> SettingsModel::runRemove(QPointer<SettingsModel> self, QPointer<PortalClient> portal,
                                           QPointer<UserListStore> userLists,
                                           QPointer<CatalogRevision> revision, Playlist row) {
    // The portal copy first: deleted here alone, the next sync would bring the playlist back.
    auto unpublishing = portal->deleteRemote(row);
    co_await unpublishing;
    // The store goes only as the program ends; then nothing more is done.
    if (!userLists)
        co_return;
    // The revision is bumped only after the deletion is awaited.
    auto deleting = userLists->deletePlaylist(row.id);
    co_await deleting;
    if (revision)
        revision->bump();
    if (self)
        Q_EMIT self->removed(row.id);
}

// The stored value is appLanguageCode of the parsed language, not the raw argument, so what is
// kept matches what was applied.
void SettingsModel::chooseLanguage(const QString& code) {
    const AppLanguage language = appLanguageFromCode(code);
    applyLanguage(language);
    if (store_)
        // Not awaited: the switch is on screen already; a failed write only loses it for the next start.
        store_->writeSetting(kLanguageKey, appLanguageCode(language));
}

} // namespace koru42
