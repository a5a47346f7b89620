/*
 * Registers this device with the portal and brings its playlists in step with the local store.
 * Every request goes through callPortal. callPortal waits for the device identity, which is loaded
 * once and kept, merges the identity and platform fields into the body, and yields a JSON object
 * only for a 200 answer. start sends "hello" through refresh and syncs only after a device record
 * came back. The sync imports portal entries that differ from their rows through PlaylistImports,
 * sends rows without a portal id, and deletes rows whose portal id the portal no longer lists.
 * Progress and import failures reach the screens only through message.
 */
#include "PortalClient.h"

#include "AppVersion.h"
#include "Localization.h"
#include "PlaylistImports.h"
#include "ServicesLog.h"
#include "Store.h"

#include <QDebug>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace koru42 {

namespace {

#ifdef _WIN32
// Sent as the request field "os".
constexpr char kOsName[] = "windows";
#else
constexpr char kOsName[] = "linux";
#endif

// A JSON number as a whole number; nothing for any other value.
std::optional<qint64> wholeNumber(const QJsonValue& value) {
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    // The conversion truncates toward zero, so 3.7 becomes 3.
    return qint64(value.toDouble());
}

SourceConfig configFrom(const QJsonObject& element) {
    SourceConfig config;
    // Any kind other than "m3u" becomes Xtream, and missing fields read as empty strings.
    config.kind =
        element.value(QLatin1String("kind")).toString() == u"m3u" ? SourceKind::m3u : SourceKind::xtream;
    config.name = element.value(QLatin1String("name")).toString();
    config.url = element.value(QLatin1String("url")).toString();
    config.username = element.value(QLatin1String("username")).toString();
    config.password = element.value(QLatin1String("password")).toString();
    config.epgUrl = element.value(QLatin1String("epg_url")).toString();
    return config;
}

// Whether the stored row already holds what the portal has. The comparison is made against what an
// import of the portal's values would store (trimmed address, a name only when one was given, account
// fields only for Xtream), so that a portal copy is not imported anew at every start just because the
// store keeps it normalised. The guide address is not compared: a new guide needs no new catalog.
bool storedAsOnPortal(const Playlist& row, const SourceConfig& portal) {
    // A portal address with surrounding spaces still matches a row that stores it trimmed.
    if (row.kind != sourceKindName(portal.kind) || row.url != portal.url.trimmed())
        return false;
    // A blank portal name leaves the stored name out of the comparison.
    if (!portal.name.trimmed().isEmpty() && row.name != portal.name.trimmed())
        return false;
    if (portal.kind == SourceKind::m3u)
        return true;
    return row.username.value_or(QString()) == portal.username &&
           row.password.value_or(QString()) == portal.password;
}

} // namespace

PortalClient::PortalClient(Store* database, PlaylistImports& imports, DeviceKind deviceKind,
                           PortalEndpoint endpoint, QObject* parent)
    : QObject(parent), database_(database), imports_(imports), deviceKind_(deviceKind),
      endpoint_(std::move(endpoint)) {}

bool PortalClient::setEndpoint(const PortalEndpoint& endpoint) {
    if (!isAcceptablePortalUrl(endpoint.base))
        return false;
    endpoint_ = endpoint;
    return true;
}

void PortalClient::setMessage(const QString& text) {
    // Setting the same text again emits no signal.
    if (text == message_)
        return;
    message_ = text;
    Q_EMIT messageChanged();
}

QVariant PortalClient::deviceValue() const {
    return device_ ? QVariant::fromValue(*device_) : QVariant();
}

QVariant PortalClient::identityValue() const {
    return identity_ ? QVariant::fromValue(*identity_) : QVariant();
}

QCoro::Task<DeviceIdentity> PortalClient::identity() {
    // Only the first call loads; later calls reuse the kept identity and emit no identityChanged.
    if (!identity_) {
        auto loading = DeviceIdentity::load();
        identity_ = co_await loading;
        Q_EMIT identityChanged();
    }
    // Returned as a copy: QCoro's return_value(U&&) moves from a non-const lvalue, and
    // `co_return *identity_;` would leave the kept identity empty for every later request.
    const DeviceIdentity kept = *identity_;
    co_return kept;
}

void PortalClient::loadIdentity() {
    // Starts the load without waiting; screens learn of the result through identityChanged.
    identity();
}

QString PortalClient::deviceTypeName() const {
    switch (deviceKind_) {
    case DeviceKind::Desktop:
        return QStringLiteral("desktop");
    case DeviceKind::Tv:
        return QStringLiteral("tv");
    case DeviceKind::Touch:
        break;
    }
    // A touch device is a tablet when the first top-level window's shorter side is at least 600
    // pixels, so 800 by 480 gives 480 and a phone. Without any window, the default QSize has sides
    // of -1, which also gives phone.
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const QSize size = windows.isEmpty() ? QSize() : windows.first()->size();
    return std::min(size.width(), size.height()) >= 600 ? QStringLiteral("tablet") : QStringLiteral("phone");
}

QCoro::Task<std::optional<QJsonObject>> PortalClient::callPortal(QString action, JsonFields fields) {
    auto loading = identity();
    const DeviceIdentity device = co_await loading;
    const JsonFields common{
        {QStringLiteral("mac"), device.mac},
        {QStringLiteral("secret"), device.secret},
        {QStringLiteral("platform"), device.platform},
        {QStringLiteral("os"), QString::fromLatin1(kOsName)},
        {QStringLiteral("device_type"), deviceTypeName()},
        {QStringLiteral("app_version"), appVersionText()},
    };
    // A given field of the same name gives way to the common one.
    fields.removeIf([&common](const auto& field) {
        return std::any_of(common.cbegin(), common.cend(),
                           [&field](const auto& c) { return c.first == field.first; });
    });
    // After the filter, the common fields are the only ones with their names, so a caller cannot
    // replace the identity or version sent.
    fields += common;
    // Qt may send a request again when the connection closes before the answer; a save or a delete
    // repeated that way would be applied twice, so those are sent once and fail instead.
    const bool changesPortal = action == u"playlist_save" || action == u"playlist_delete";
    auto posting =
        portalPost(endpoint_, action, jsonObjectText(fields), QByteArrayLiteral("application/json"),
                   changesPortal ? PortalSend::once : PortalSend::resendable);
    const std::optional<PortalAnswer> answer = co_await posting;
    // A missing answer or any status other than 200 yields nothing, so callers see every portal
    // failure the same way.
    if (!answer || answer->status != 200) {
        // Action and status only: the body and the request carry the device secret and passwords.
        qCDebug(lcPortal).noquote() << "portal:" << action << "failed with"
                                    << (answer ? QString::number(*answer->status)
                                               : QStringLiteral("no answer"));
        co_return std::nullopt;
    }
    // An empty result is logged and passed on as nothing, like a failed request.
    std::optional<QJsonObject> object = decodeStrictJsonObject(answer->body);
    if (!object)
        qCDebug(lcPortal).noquote() << "portal:" << action << "answered something other than a JSON object";
    co_return object;
}

QCoro::Task<bool> PortalClient::refresh() {
    QPointer<PortalClient> self(this);
    auto calling = callPortal(QStringLiteral("hello"));
    const std::optional<QJsonObject> answer = co_await calling;
    // The client may be destroyed while the request is pending, so nothing is touched after that.
    if (!answer || !self)
        co_return false;
    const QJsonValue record = answer->value(QLatin1String("device"));
    const QJsonValue key = record.toObject().value(QLatin1String("device_key"));
    // The answer counts only when "device" is an object with a string device_key; a missing or
    // non-string portal_url is kept as none.
    if (!record.isObject() || !key.isString())
        co_return false;
    const QJsonValue url = record.toObject().value(QLatin1String("portal_url"));
    PortalDevice device{key.toString(), url.isString() ? std::optional(url.toString()) : std::nullopt};
    // deviceChanged fires only when the key or login page changed, so a repeated hello with the
    // same record is silent.
    if (device_ != device) {
        device_ = std::move(device);
        Q_EMIT deviceChanged();
    }
    co_return true;
}

QCoro::Task<void> PortalClient::start(std::function<void()> onCatalogChanged) {
    QPointer<PortalClient> self(this);
    auto registering = refresh();
    const bool registered = co_await registering;
    // The sync runs only after a successful registration; a failed hello leaves the local
    // playlists untouched.
    if (!registered || !self)
        co_return;
    auto syncing = syncPlaylists(std::move(onCatalogChanged));
    co_await syncing;
}

QCoro::Task<void> PortalClient::syncPlaylists(std::function<void()> onCatalogChanged) {
    auto calling = callPortal(QStringLiteral("playlists"));
    const std::optional<QJsonObject> answer = co_await calling;
    // Without a playlists array, the sync stops before the deletion pass, which would otherwise
    // drop every row that carries a portal id.
    if (!answer || !answer->value(QLatin1String("playlists")).isArray())
        co_return;
    const QJsonArray portalPlaylists = answer->value(QLatin1String("playlists")).toArray();
    auto reading = database_->userLists().userPlaylists();
    const QList<Playlist> local = co_await reading;
    QSet<qint64> portalIds;
    bool changed = false;

    for (const QJsonValue& value : portalPlaylists) {
        // Entries that are not objects or have no numeric id are skipped and never added to
        // portalIds.
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        const std::optional<qint64> id = wholeNumber(element.value(QLatin1String("id")));
        if (!id)
            continue;
        // Recorded before the comparison, so an unchanged row survives the deletion pass below.
        portalIds.insert(*id);
        const SourceConfig config = configFrom(element);
        // Rows are matched by the portal id stored with them, not by name or address.
        const auto match = std::find_if(local.cbegin(), local.cend(),
                                        [&id](const Playlist& p) { return p.remoteId == *id; });
        const bool matched = match != local.cend();
        if (matched && storedAsOnPortal(*match, config))
            continue;
        const TrParams name{{QStringLiteral("name"), config.name}};
        setMessage(matched ? koru42::tr(QStringLiteral("Aktualisiere „{name}“ …"), name)
                           : koru42::tr(QStringLiteral("Lade Playlist „{name}“ aus dem Portal …"), name));
        // Stored with the portal's id, and not sent back; the catalog change is reported once below.
        auto importing =
            imports_.importFromPortal(config, *id, matched ? std::optional(match->id) : std::nullopt);
        // One import at a time; message shows each playlist in turn, ending with its summary or
        // failure.
        const ImportOutcome outcome = co_await importing;
        if (outcome.summary) {
            setMessage(koru42::tr(QStringLiteral("„{name}“ geladen"), name) + QStringLiteral(": ") +
                       outcome.summary->describe());
            changed = true;
        } else {
            setMessage(outcome.failure);
        }
    }

    // This pass walks the rows read before the imports, so a playlist just imported from the
    // portal is neither sent back nor deleted here.
    for (const Playlist& playlist : local) {
        if (!playlist.remoteId) {
            // A row with no portal id has never been sent, so it goes up now and gets its portal
            // id recorded.
            auto pushing = pushPlaylist(playlist.id);
            co_await pushing;
        } else if (!portalIds.contains(*playlist.remoteId)) {
            // The portal no longer lists this id, so the local copy is deleted as well.
            auto deleting = database_->userLists().deletePlaylist(playlist.id);
            co_await deleting;
            setMessage(koru42::tr(QStringLiteral("Playlist „{name}“ wurde im Portal gelöscht."),
                                  {{QStringLiteral("name"), playlist.name}}));
            changed = true;
        }
    }
    // The callback runs once for all imports and deletions together, and not at all when nothing
    // changed.
    if (changed && onCatalogChanged)
        onCatalogChanged();
}

QCoro::Task<void> PortalClient::pushPlaylist(qint64 playlistId) {
    auto reading = database_->userLists().playlistById(playlistId);
    const std::optional<Playlist> row = co_await reading;
    // Missing rows and demo playlists are never sent to the portal.
    if (!row || row->kind == u"demo")
        co_return;
    JsonFields fields;
    // The portal id is sent only when the row has one; a first push sends none, and the id from
    // the answer is recorded below.
    if (row->remoteId)
        fields.append({QStringLiteral("id"), *row->remoteId});
    fields += JsonFields{
        {QStringLiteral("name"), row->name},
        {QStringLiteral("kind"), row->kind},
        {QStringLiteral("url"), row->url},
        {QStringLiteral("username"), row->username.value_or(QString())},
        {QStringLiteral("password"), row->password.value_or(QString())},
        {QStringLiteral("epg_url"), row->epgUrl.value_or(QString())},
    };
    auto calling = callPortal(QStringLiteral("playlist_save"), fields);
    const std::optional<QJsonObject> answer = co_await calling;
    if (!answer)
        co_return;
    const std::optional<qint64> id = wholeNumber(answer->value(QLatin1String("id")));
    // The store is written only when the answer carries a whole-number id that differs from the
    // one already kept.
    if (id && id != row->remoteId) {
        auto recording = database_->userLists().setPlaylistRemoteId(row->id, *id);
        co_await recording;
    }
}

QCoro::Task<void> PortalClient::deleteRemote(Playlist playlist) {
    if (!playlist.remoteId)
        co_return;
    // The answer is not examined; a failed delete is only logged inside callPortal.
    auto calling =
        callPortal(QStringLiteral("playlist_delete"), {{QStringLiteral("id"), *playlist.remoteId}});
    co_await calling;
}

} // namespace koru42
