/*
 * Builds the address that plays a past programme of a live entry from its provider's archive.
 * catchupAddress checks isInArchive, then addressByMode picks a rewrite by the entry's catchup
 * mode. The choices are an Xtream timeshift path, a filled template, time parameters added to the
 * query, or a renamed Flussonic file. The helpers share splitQuery, which separates an address's
 * path from its query and fragment, so each rewrite changes the path and carries the rest over. A
 * result that is not a network stream address is dropped.
 */
#include "CatchupAddress.h"

#include "StreamAddress.h"
#include "XtreamClient.h"
#include "XtreamParsing.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

namespace koru42 {

namespace {

// An address cut where its query (or fragment) begins: the part before and the rest.
std::pair<QString, QString> splitQuery(const QString& address) {
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    qsizetype cut = address.indexOf(u'?', scheme < 0 ? 0 : scheme + 3);
    const qsizetype hash = address.indexOf(u'#', scheme < 0 ? 0 : scheme + 3);
    if (cut < 0 || (hash >= 0 && hash < cut))
        cut = hash;
    return cut < 0 ? std::pair(address, QString()) : std::pair(address.first(cut), address.sliced(cut));
}

bool isHlsAddress(const QString& address) {
    return splitQuery(address).first.endsWith(QStringLiteral(".m3u8"), Qt::CaseInsensitive);
}

// The start as the Xtream timeshift form writes it, in the server's local time.
QString serverTime(qint64 start, const Playlist& playlist) {
    const QString format = QStringLiteral("yyyy-MM-dd:HH-mm");
    // A zone name is used only if Qt knows it; otherwise the stored offset in seconds is added and
    // the result written as UTC. Example: start 0 with offset 3600 gives "1970-01-01:01-00".
    if (playlist.serverTimeZone) {
        const QTimeZone zone(playlist.serverTimeZone->toUtf8());
        if (zone.isValid())
            return QDateTime::fromSecsSinceEpoch(start, zone).toString(format);
    }
    const qint64 offset = playlist.serverUtcOffset.value_or(0);
    return QDateTime::fromSecsSinceEpoch(start + offset, Qt::UTC).toString(format);
}

struct XtreamStream {
    QString server; // scheme://host[:port]
    QString user;   // as they stand in an address
    QString pass;
    QString id;
};

// Server, account and id from an M3U address of an Xtream server's live stream.
std::optional<XtreamStream> xtreamStreamOf(const QString& address) {
    const QString path = splitQuery(address).first;
    const qsizetype scheme = path.indexOf(QStringLiteral("://"));
    // A scheme must stand before "://"; index 0 or no "://" at all gives nothing.
    if (scheme <= 0)
        return std::nullopt;
    const qsizetype slash = path.indexOf(u'/', scheme + 3);
    if (slash < 0)
        return std::nullopt;
    QStringList parts = path.sliced(slash + 1).split(u'/');
    // A leading "live" is dropped only when four parts follow the host, so exactly user, password
    // and id remain.
    if (parts.size() == 4 && parts[0] == u"live")
        parts.removeFirst();
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    QString id = parts[2];
    // Everything from the last dot on is cut, so "123.ts" gives "123"; an id that was only an
    // extension is refused below.
    if (const qsizetype dot = id.lastIndexOf(u'.'); dot >= 0)
        id.truncate(dot);
    if (id.isEmpty())
        return std::nullopt;
    return XtreamStream{path.first(slash), parts[0], parts[1], id};
}

std::optional<XtreamStream> xtreamAccountStream(const MediaItem& entry, const Playlist& playlist) {
    // Only an Xtream playlist with both account fields and an entry with an external id can use
    // the account.
    if (playlist.kind != sourceKindName(SourceKind::xtream) || !playlist.username || !playlist.password ||
        !entry.externalId)
        return std::nullopt;
    try {
        return XtreamStream{xtreamBase(playlist.url), encodeAddressComponent(*playlist.username),
                            encodeAddressComponent(*playlist.password), *entry.externalId};
    } catch (const AddressFormatError&) {
        return std::nullopt;
    }
}

std::optional<QString> xtreamAddress(const MediaItem& entry, const Playlist& playlist,
                                     const CatchupTimes& t) {
    // The account takes precedence; the entry's address is read only when the account cannot be
    // used.
    std::optional<XtreamStream> stream = xtreamAccountStream(entry, playlist);
    if (!stream)
        stream = xtreamStreamOf(entry.streamUrl);
    if (!stream)
        return std::nullopt;
    // Rounds the duration up to whole minutes: 3601 seconds gives 61.
    const qint64 minutes = (t.end - t.start + 59) / 60;
    return stream->server + QStringLiteral("/timeshift/") + stream->user + u'/' + stream->pass + u'/' +
           QString::number(minutes) + u'/' + serverTime(t.start, playlist) + u'/' + stream->id +
           (isHlsAddress(entry.streamUrl) ? QStringLiteral(".m3u8") : QStringLiteral(".ts"));
}

QString shiftAddress(const QString& address, const CatchupTimes& t) {
    auto [head, rest] = splitQuery(address);
    const QString times = QStringLiteral("utc=%1&lutc=%2").arg(t.start).arg(t.now);
    if (rest.startsWith(u'?')) {
        const qsizetype hash = rest.indexOf(u'#');
        const QString query = hash < 0 ? rest : rest.first(hash);
        const QString fragment = hash < 0 ? QString() : rest.sliced(hash);
        // A query that is only "?" has size 1 and takes the times without an '&'.
        return head + query + (query.size() > 1 ? QStringLiteral("&") : QString()) + times + fragment;
    }
    return head + u'?' + times + rest;
}

std::optional<QString> flussonicAddress(const QString& address, const CatchupTimes& t) {
    const auto [head, rest] = splitQuery(address);
    const qsizetype slash = head.lastIndexOf(u'/');
    if (slash < 0 || head.lastIndexOf(QStringLiteral("://")) + 2 >= slash)
        return std::nullopt;
    const QString dir = head.first(slash + 1);
    const QString file = head.sliced(slash + 1);
    // A programme counts as ended once its end is not after now; otherwise a running timeshift
    // form is written.
    const bool ended = t.end <= t.now;
    const QString start = QString::number(t.start);
    const QString window = start + u'-' + QString::number(t.end - t.start);
    if (file == u"index.m3u8" || file == u"video.m3u8" || file == u"mono.m3u8") {
        const QString name = file.chopped(5);
        if (ended)
            return dir + name + u'-' + window + QStringLiteral(".m3u8") + rest;
        const QString running = name == u"index" ? QStringLiteral("timeshift_abs-")
                                                 : QStringLiteral("timeshift_abs_") + name + u'-';
        return dir + running + start + QStringLiteral(".m3u8") + rest;
    }
    if (file == u"mpegts")
        return dir +
               (ended ? QStringLiteral("archive-") + window : QStringLiteral("timeshift_abs-") + start) +
               QStringLiteral(".ts") + rest;
    return std::nullopt;
}

std::optional<QString> addressByMode(const MediaItem& entry, const Playlist& playlist,
                                     const CatchupTimes& t) {
    // The template is trimmed, so a blank template counts as none.
    const QString source = entry.catchupSource.value_or(QString()).trimmed();
    // catchupMode is dereferenced unchecked; the only caller, catchupAddress, gets here only after
    // isInArchive, which returns false without a mode.
    switch (*entry.catchupMode) {
    case CatchupMode::xc:
        return xtreamAddress(entry, playlist, t);
    case CatchupMode::defaultMode:
        if (source.isEmpty())
            return shiftAddress(entry.streamUrl, t);
        return expandCatchupTemplate(source, t);
    case CatchupMode::append:
        if (source.isEmpty())
            return std::nullopt;
        return entry.streamUrl + expandCatchupTemplate(source, t);
    case CatchupMode::shift:
        return shiftAddress(entry.streamUrl, t);
    case CatchupMode::flussonic:
        return flussonicAddress(entry.streamUrl, t);
    }
    // Reached only by a mode value outside the listed cases.
    return std::nullopt;
}

} // namespace

bool isInArchive(const MediaItem& entry, const CatchupTimes& t) {
    // Only live entries with a catchup mode have an archive to ask.
    if (!entry.catchupMode || entry.kind != MediaKind::live)
        return false;
    return archiveHolds(entry.catchupDays, t.start, t.end, t.now);
}

std::optional<QString> catchupAddress(const MediaItem& entry, const Playlist& playlist,
                                      const CatchupTimes& times) {
    if (!isInArchive(entry, times))
        return std::nullopt;
    std::optional<QString> address = addressByMode(entry, playlist, times);
    // A rewrite that does not name a network stream is discarded, as it would be for a list entry.
    if (address && !isNetworkStreamAddress(QStringView(*address)))
        address.reset();
    return address;
}

} // namespace koru42
