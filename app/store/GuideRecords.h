#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace koru42 {

// One programme as the screens show it; times are UTC seconds since 1970.
struct GuideProgrammeInfo {
    qint64 start = 0;
    std::optional<qint64> stop; // missing for a channel's last programme when the guide gives none
    QString title;
    std::optional<QString> subTitle;
    std::optional<QString> description;
    QStringList categories;
    std::optional<QString> icon;
    std::optional<QString> episodeNum;

    bool operator==(const GuideProgrammeInfo&) const = default;
};

// One programme as a grid cell draws it; the rest is read for the focused one (GuideStore::programme).
struct GuideCell {
    qint64 start = 0;
    std::optional<qint64> stop;
    QString title;

    bool operator==(const GuideCell&) const = default;
};

// How far the guide reaches: its last programme's start over every matched channel, and the deepest
// archive of the live entries in days (0 without any), which bound the days a grid offers.
struct GuideReach {
    std::optional<qint64> lastStart;
    qint64 archiveDays = 0;
};

// A programme the user wants to be told of. Keyed by the entry's item key, so it survives a new
// import of the playlist; the channel's name and the times are kept for the list and the notice.
struct GuideReminder {
    qint64 playlistId = 0;
    QString itemKey;
    qint64 start = 0;
    qint64 stop = 0;
    QString title;
    QString channelName;

    bool operator==(const GuideReminder&) const = default;
};

struct GuideNowNext {
    std::optional<GuideProgrammeInfo> now;
    std::optional<GuideProgrammeInfo> next;
};

// Where one of a playlist's guides is read from, and how its last reading went.
struct GuideSource {
    qint64 id = 0;
    qint64 playlistId = 0;
    QString origin; // "user" (the editor's address), "list" (the M3U header), "panel" (xmltv.php)
    QString url;    // for "panel" the path alone: the account is added when it is fetched
    qint64 generation = 0;
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<QString> bodyHash;
    std::optional<qint64> checkedAt;
    std::optional<qint64> loadedAt;
    std::optional<QString> error;
};

struct GuideSourceSpec {
    QString origin;
    QString url;
    bool operator==(const GuideSourceSpec&) const = default;
};

// What a playlist's live entries ask of a guide: the guide ids and the name keys (GuideNames.h) that
// can match, and how many days back their archives reach (the largest; 0 without any archive). A
// reader keeps only the guide channels that one of them names, and past programmes as far back as an
// archive can play them.
struct GuideWants {
    QSet<QString> ids;
    QSet<QString> nameKeys;
    qint64 archiveDays = 0;
};

// The validators and digest of a guide answer, stored to ask next time whether it changed.
struct GuideValidators {
    std::optional<QString> etag;
    std::optional<QString> lastModified;
    std::optional<QString> bodyHash;
};

} // namespace koru42
