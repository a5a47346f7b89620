#pragma once

#include "CatchupMode.h"
#include "MediaKind.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace koru42 {

class SqlStatement;

// Row records, one per table; fields are the columns in creation order.

struct Playlist {
    qint64 id = 0;
    QString name;
    QString kind; // "xtream", "m3u" or "demo"
    QString url;
    std::optional<QString> epgUrl;
    std::optional<QDateTime> lastSync;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<qint64> remoteId;
    // The provider's clock, for addresses that name a time in it: its zone (an IANA name), or when the
    // provider named none, its offset from UTC in seconds. Xtream accounts only.
    std::optional<QString> serverTimeZone;
    std::optional<qint64> serverUtcOffset;
    // The list as last read: its validators and a hash of its bytes, to ask whether it changed.
    std::optional<QString> listEtag;
    std::optional<QString> listLastModified;
    std::optional<QString> listHash;
    // How often the list is refreshed by itself: kRefreshOff, kRefreshAtStart or a number of hours;
    // unset means every 24 hours. When it was last refreshed so, and why that failed (nothing when not).
    std::optional<qint64> refreshEvery;
    std::optional<qint64> refreshedAt;
    std::optional<QString> refreshError;
};

inline constexpr qint64 kRefreshOff = 0;
inline constexpr qint64 kRefreshAtStart = -1;
inline constexpr qint64 kRefreshDefaultHours = 24;

struct Category {
    qint64 id = 0;
    qint64 playlistId = 0;
    MediaKind kind = MediaKind::live;
    std::optional<QString> externalId;
    QString name;
    qint64 sortIndex = 0;
    // Locked while the parental lock is closed (set by the lists that show categories as chips).
    bool locked = false;
};

struct MediaItem {
    qint64 id = 0;
    qint64 playlistId = 0;
    std::optional<qint64> categoryId;
    MediaKind kind = MediaKind::live;
    QString name;
    QString nameNormalized;
    std::optional<QString> logoUrl;
    QString streamUrl;
    std::optional<QString> externalId;
    std::optional<qint64> channelNumber;
    qint64 sortIndex = 0;
    std::optional<QString> description;
    std::optional<QString> year;
    std::optional<double> rating;
    std::optional<QString> genre;
    std::optional<QString> container;
    std::optional<QString> epgId;
    std::optional<qint64> added;
    std::optional<QString> itemKey;
    // The provider's archive of a live entry: how past programmes are asked for, the list's address
    // template (M3U), and how many days back it reaches (absent: not stated).
    std::optional<CatchupMode> catchupMode;
    std::optional<QString> catchupSource;
    std::optional<qint64> catchupDays;

    bool operator==(const MediaItem&) const = default;
};

struct HistoryEntry {
    QString itemKey;
    QDateTime lastWatched;
    qint64 positionMs = 0;
    std::optional<qint64> durationMs;
    std::optional<qint64> episodeIndex;
};

// Readers for "SELECT *" rows of the catalog tables (columns in creation order from `first`).
Playlist readPlaylist(const SqlStatement& row, int first = 0);
Category readCategory(const SqlStatement& row, int first = 0);
MediaItem readMediaItem(const SqlStatement& row, int first = 0);
HistoryEntry readHistoryEntry(const SqlStatement& row, int first = 0);

} // namespace koru42
