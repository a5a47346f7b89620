/*
 * Answers the player's on-demand questions by calling the entry's Xtream player API. Each method
 * reads the entry's playlist from the store, builds a player-API address from the playlist's base,
 * credentials and parameters, awaits the provider's answer and hands the parsed JSON to the
 * matching parser. Short guides and movie details are cached in the client's own hashes, keyed by
 * playlist and entry id. Series episodes and past programmes are asked anew each time. Failures
 * come back as empty results, except for series, which throw a SeriesInfoException carrying a
 * translated message.
 */
#include "OnDemand.h"

#include "CatchupAddress.h"
#include "Localization.h"
#include "ProviderHttp.h"
#include "SeriesInfoParsing.h"
#include "Store.h"
#include "XtreamClient.h"

namespace koru42 {

namespace {

// Playlist id and provider id joined by "|": playlist 3 with stream "123" gives "3|123", so the
// same id in two playlists keeps separate cache entries. Callers must have checked that externalId
// is set, since it is dereferenced here.
QString cacheKey(const MediaItem& item) {
    return QString::number(item.playlistId) + u'|' + *item.externalId;
}

const QString kNoEpisodesOffered = QStringLiteral("Für diese Serie liefert der Anbieter keine Folgen.");

} // namespace

OnDemandClient::OnDemandClient(Store& database, OnDemandTimeouts timeouts)
    : database_(database), timeouts_(timeouts) {}

QCoro::Task<std::optional<JsonDocument>>
OnDemandClient::callPlayerApi(MediaItem item, QList<std::pair<QString, QString>> parameters) {
    auto reading = database_.userLists().playlistById(item.playlistId);
    const std::optional<Playlist> playlist = co_await reading;
    // Only Xtream playlists have a player API; a missing playlist or any other kind yields
    // nothing, and no request is made.
    if (!playlist || playlist->kind != sourceKindName(SourceKind::xtream))
        co_return std::nullopt;
    const QString base = xtreamBase(playlist->url);
    std::optional<QString> action;
    // An "action" pair is taken out only when it comes first and is passed to playerApiAddress on
    // its own; the remaining pairs pass through unchanged.
    if (!parameters.isEmpty() && parameters.first().first == u"action")
        action = parameters.takeFirst().second;
    const QUrl address = playerApiAddress(base, playlist->username.value_or(QString()),
                                          playlist->password.value_or(QString()), action, parameters);
    auto requesting = providerRequest(address, timeouts_.callMs);
    const ProviderAnswer answer = co_await requesting;
    // A failed answer gives nothing, just as a body that is not JSON does after the parse below.
    if (!answer.ok())
        co_return std::nullopt;
    co_return JsonDocument::parse(answer.body);
}

QCoro::Task<QList<EpgEntry>> OnDemandClient::fetchShortEpg(MediaItem item) {
    if (!item.externalId)
        co_return QList<EpgEntry>();
    const QString key = cacheKey(item);
    const QDateTime now = this->now();
    auto cached = guides_.constFind(key);
    // Served from the cache while the entries are less than 600 s old. Only the returned copy
    // drops programmes whose end is not after now; a programme ending exactly at now is removed,
    // and the cached list itself keeps everything.
    if (cached != guides_.constEnd() && cached->fetched.secsTo(now) < 600) {
        QList<EpgEntry> current = cached->entries;
        current.removeIf([&now](const EpgEntry& e) { return !(e.end > now); });
        co_return current;
    }
    auto calling = callPlayerApi(item, {{QStringLiteral("action"), QStringLiteral("get_short_epg")},
                                        {QStringLiteral("stream_id"), *item.externalId},
                                        {QStringLiteral("limit"), QStringLiteral("8")}});
    const std::optional<JsonDocument> json = co_await calling;
    // Taken after the answer arrives, so parsing and the cache's age are both judged from the
    // moment of the answer.
    const QDateTime answered = this->now();
    QList<EpgEntry> entries = json ? parseShortEpg(json->root(), answered) : QList<EpgEntry>();
    // An empty answer is kept too, so a channel without guide is not asked again for ten minutes.
    guides_.insert(key, {answered, entries});
    co_return entries;
}

QCoro::Task<VodInfo> OnDemandClient::fetchVodInfo(MediaItem item) {
    if (!item.externalId)
        co_return VodInfo();
    const QString key = cacheKey(item);
    // Details never expire. Only non-empty ones are stored below, so a movie without details is
    // asked about again on every call.
    if (auto cached = details_.constFind(key); cached != details_.constEnd()) {
        // A copy: co_return of a non-const lvalue would move the cached details out.
        const VodInfo kept = *cached;
        co_return kept;
    }
    auto calling = callPlayerApi(item, {{QStringLiteral("action"), QStringLiteral("get_vod_info")},
                                        {QStringLiteral("vod_id"), *item.externalId}});
    const std::optional<JsonDocument> json = co_await calling;
    VodInfo info = json ? parseVodInfo(json->root()) : VodInfo();
    if (!info.isEmpty())
        details_.insert(key, info);
    co_return info;
}

QCoro::Task<SeriesInfo> OnDemandClient::fetchSeriesInfo(MediaItem item) {
    auto reading = database_.userLists().playlistById(item.playlistId);
    const std::optional<Playlist> playlist = co_await reading;
    // Unlike the other calls, a missing or non-Xtream playlist, or an entry without id, throws
    // rather than returning empty.
    if (!playlist || playlist->kind != sourceKindName(SourceKind::xtream) || !item.externalId)
        throw SeriesInfoException(koru42::tr(kNoEpisodesOffered));
    const QString base = xtreamBase(playlist->url);
    const QString username = playlist->username.value_or(QString());
    const QString password = playlist->password.value_or(QString());
    const QUrl address = playerApiAddress(base, username, password, QStringLiteral("get_series_info"),
                                          {{QStringLiteral("series_id"), *item.externalId}});
    auto requesting = providerRequest(address, timeouts_.seriesMs);
    const ProviderAnswer answer = co_await requesting;
    // Checked in order: no answer at all, then a status other than 200 (its code shown), then any
    // other failed answer with status 200, which is reported as no answer. After that come an
    // unreadable body and an empty episode list.
    if (answer.refused || answer.timedOut || !answer.status)
        throw SeriesInfoException(
            koru42::tr(QStringLiteral("Der Anbieter antwortet nicht. Bitte später noch einmal versuchen.")));
    if (*answer.status != 200)
        throw SeriesInfoException(koru42::tr(QStringLiteral("Der Anbieter meldet einen Fehler ({code})."),
                                             {{"code", *answer.status}}));
    if (!answer.ok())
        throw SeriesInfoException(
            koru42::tr(QStringLiteral("Der Anbieter antwortet nicht. Bitte später noch einmal versuchen.")));
    const std::optional<JsonDocument> json = JsonDocument::parse(answer.body);
    if (!json)
        throw SeriesInfoException(koru42::tr(QStringLiteral("Die Antwort des Anbieters ist unlesbar.")));
    SeriesInfo info = parseSeriesInfo(json->root(), base, password, username);
    if (info.episodes.isEmpty())
        throw SeriesInfoException(koru42::tr(QStringLiteral("Zu dieser Serie gibt es keine Folgen.")));
    co_return info;
}

QCoro::Task<std::optional<QString>> OnDemandClient::catchupAddress(MediaItem channel,
                                                                   CatchupProgramme programme, qint64 now) {
    auto reading = database_.userLists().playlistById(channel.playlistId);
    const std::optional<Playlist> playlist = co_await reading;
    // Without the stored playlist there is no address; otherwise the channel, playlist and
    // programme times, with the caller's now, decide it.
    if (!playlist)
        co_return std::nullopt;
    co_return koru42::catchupAddress(channel, *playlist, CatchupTimes{programme.start, programme.stop, now});
}

QCoro::Task<QList<CatchupProgramme>> OnDemandClient::providerProgrammes(MediaItem channel) {
    // Only live channels with a provider id are asked; callPlayerApi also returns nothing for
    // playlists that are not Xtream.
    if (!channel.externalId || channel.kind != MediaKind::live)
        co_return QList<CatchupProgramme>();
    auto calling =
        callPlayerApi(channel, {{QStringLiteral("action"), QStringLiteral("get_simple_data_table")},
                                {QStringLiteral("stream_id"), *channel.externalId}});
    const std::optional<JsonDocument> json = co_await calling;
    co_return json ? parseSimpleDataTable(json->root()) : QList<CatchupProgramme>();
}

} // namespace koru42
