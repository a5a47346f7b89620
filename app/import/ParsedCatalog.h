#pragma once

#include "CatchupMode.h"
#include "MediaKind.h"
#include "Utf8Text.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace koru42 {

// One category of one kind, identified by (kind, externalId).
struct ParsedCategory {
    MediaKind kind = MediaKind::live;
    QString externalId;
    QString name;

    bool operator==(const ParsedCategory&) const = default;
};

// One catalog entry as a source delivers it; every field but kind, name and streamUrl may be absent.
struct ParsedItem {
    std::optional<qint64> added;
    MediaKind kind = MediaKind::live;
    Utf8Text name;
    Utf8Text streamUrl;
    std::optional<Utf8Text> categoryExternalId;
    std::optional<Utf8Text> logoUrl;
    std::optional<Utf8Text> externalId;
    std::optional<qint64> channelNumber;
    std::optional<Utf8Text> description;
    std::optional<Utf8Text> year;
    std::optional<double> rating;
    std::optional<Utf8Text> genre;
    std::optional<Utf8Text> container;
    std::optional<Utf8Text> epgId;
    // The archive of a live entry, when the source names one (see MediaItem).
    std::optional<CatchupMode> catchupMode;
    std::optional<qint32> catchupDays;
    std::optional<Utf8Text> catchupSource;

    bool operator==(const ParsedItem&) const = default;
};

} // namespace koru42

// Every member is a Qt string (or a text over one) or a plain value, so lists of records may move them as raw
// memory.
Q_DECLARE_TYPEINFO(koru42::ParsedCategory, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(koru42::ParsedItem, Q_RELOCATABLE_TYPE);

namespace koru42 {

// The clock of an Xtream server, from its account answer: the zone it names, and its offset from UTC
// (seconds) as its local time and its UTC time tell, for servers that name no zone.
struct ServerClock {
    std::optional<QString> timeZone;
    std::optional<qint64> utcOffset;

    bool operator==(const ServerClock&) const = default;
};

// What one source delivered: categories in first-met order, entries in source order, and the
// programme-guide address an M3U list may announce.
struct ParsedCatalog {
    QList<ParsedCategory> categories;
    QList<ParsedItem> items;
    std::optional<QString> epgUrl;
    // Every guide address the list's header names (url-tvg, x-tvg-url, tvg-url, each possibly a
    // comma-separated list), in order, each once.
    QStringList guideUrls;
    // Entries left out because their address does not name a network stream (a file, a path, …).
    qint64 refusedAddresses = 0;
    // Kinds whose answer could not be read (an error page, a cut body). A re-import keeps what the store
    // holds of them and ignores what they brought; only a readable list, even an empty one, replaces a
    // kind.
    QList<MediaKind> unreadableKinds;
    // Xtream: the server's clock, stored with the playlist.
    ServerClock serverClock;
    // M3U: the list's validators and a hash of its bytes, stored with the playlist to ask next time
    // whether it changed.
    std::optional<QString> listEtag;
    std::optional<QString> listLastModified;
    std::optional<QString> listHash;
    // The list is the one stored (the server answered 304, or sent the same bytes): nothing was parsed.
    bool unchanged = false;
};

// What the stored list looked like, to ask whether it changed since.
struct ListCheck {
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<QString> hash;
};

} // namespace koru42
