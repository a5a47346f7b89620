/*
 * Declares the in-memory forms of the catalog and user tables: one full record per row, readers
 * that fill records from a statement, and for each table a companion whose optional fields mark
 * which columns an insert or update sets. The readers and the companions' columns() in Records.cpp
 * both depend on the fields keeping the tables' column order. Catalog rows refer to each other by
 * numeric id, while favorites, history, hidden channels and channel order refer to entries by item
 * key text.
 */
#pragma once

#include "MediaKind.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace koru42 {

// Only a forward declaration; the readers take statements by reference, so this header need not
// include the SQL layer.
class SqlStatement;

// Row records, one per table; fields are the columns in creation order.

struct Playlist {
    qint64 id = 0;
    QString name;
    QString kind; // "xtream", "m3u" or "demo"
    QString url;
    std::optional<QString> epgUrl;
    // Held as whole seconds since the epoch and read back without milliseconds; NULL gives
    // nullopt.
    std::optional<QDateTime> lastSync;
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<qint64> remoteId;
};

struct Category {
    qint64 id = 0;
    qint64 playlistId = 0;
    MediaKind kind = MediaKind::live;
    std::optional<QString> externalId;
    QString name;
    qint64 sortIndex = 0;
};

struct MediaItem {
    qint64 id = 0;
    qint64 playlistId = 0;
    std::optional<qint64> categoryId;
    MediaKind kind = MediaKind::live;
    QString name;
    QString nameNormalized;
    std::optional<QString> logoUrl;
    // Plain text, not optional; itemKeyOf skips an empty URL.
    QString streamUrl;
    std::optional<QString> externalId;
    std::optional<qint64> channelNumber;
    qint64 sortIndex = 0;
    std::optional<QString> description;
    std::optional<QString> year;
    // On a ten-point scale when it comes from the Xtream parser, which doubles five-point ratings.
    std::optional<double> rating;
    std::optional<QString> genre;
    std::optional<QString> container;
    std::optional<QString> epgId;
    // A raw integer as the provider sent it, taken as a whole number from its added or
    // last_modified field.
    std::optional<qint64> added;
    // The stored identity key, when one was written; favoriteKey computes its key from the other
    // fields instead of reading this one.
    std::optional<QString> itemKey;

    // Compares every field, id and playlistId included, so two reads of the same row compare equal
    // but the same entry from two playlists does not.
    bool operator==(const MediaItem&) const = default;
};

struct Favorite {
    QString itemKey;
    QDateTime addedAt;
    qint64 position = 0;
};

struct HistoryEntry {
    QString itemKey;
    QDateTime lastWatched;
    qint64 positionMs = 0;
    std::optional<qint64> durationMs;
    std::optional<qint64> episodeIndex;
};

struct HiddenCategory {
    MediaKind kind = MediaKind::live;
    QString name;
    bool isNew = false;
};

struct HiddenChannel {
    QString itemKey;
    bool isNew = false;
};

struct ChannelOrderData {
    QString scope;
    QString itemKey;
    qint64 position = 0;
};

struct SeenEntry {
    QString entry;
};

struct SettingEntry {
    QString settingKey;
    QString settingValue;
};

// Readers for "SELECT *" rows of the catalog tables (columns in creation order from `first`).
Playlist readPlaylist(const SqlStatement& row, int first = 0);
Category readCategory(const SqlStatement& row, int first = 0);
MediaItem readMediaItem(const SqlStatement& row, int first = 0);
HistoryEntry readHistoryEntry(const SqlStatement& row, int first = 0);

// Partial rows: a column is either absent (std::nullopt) or carries a value, which may itself be
// null for nullable columns. On insert an absent column takes its default; on update it is left
// unchanged. `columns()` lists the present columns with their values, in creation order.
template <typename T> using Column = std::optional<T>;
using SqlColumns = QList<std::pair<const char*, SqlValue>>;

// For a nullable column the field is an optional inside an optional: setting epgUrl =
// std::optional<QString>{} asks for NULL in epg_url, while leaving epgUrl as {} keeps the column
// out of columns().
struct PlaylistsCompanion {
    Column<qint64> id{};
    Column<QString> name{};
    Column<QString> kind{};
    Column<QString> url{};
    Column<std::optional<QString>> epgUrl{};
    Column<std::optional<QDateTime>> lastSync{};
    Column<std::optional<QString>> username{};
    Column<std::optional<QString>> password{};
    Column<std::optional<qint64>> remoteId{};
    SqlColumns columns() const;
};

struct CategoriesCompanion {
    Column<qint64> id{};
    Column<qint64> playlistId{};
    Column<MediaKind> kind{};
    Column<std::optional<QString>> externalId{};
    Column<QString> name{};
    Column<qint64> sortIndex{};
    SqlColumns columns() const;
};

// kind is a MediaKind here, but its column holds the kind's name, written through addKind.
struct MediaItemsCompanion {
    Column<qint64> id{};
    Column<qint64> playlistId{};
    Column<std::optional<qint64>> categoryId{};
    Column<MediaKind> kind{};
    Column<QString> name{};
    Column<QString> nameNormalized{};
    Column<std::optional<QString>> logoUrl{};
    Column<QString> streamUrl{};
    Column<std::optional<QString>> externalId{};
    Column<std::optional<qint64>> channelNumber{};
    Column<qint64> sortIndex{};
    Column<std::optional<QString>> description{};
    Column<std::optional<QString>> year{};
    Column<std::optional<double>> rating{};
    Column<std::optional<QString>> genre{};
    Column<std::optional<QString>> container{};
    Column<std::optional<QString>> epgId{};
    Column<std::optional<qint64>> added{};
    Column<std::optional<QString>> itemKey{};
    SqlColumns columns() const;
};

struct FavoritesCompanion {
    Column<QString> itemKey{};
    Column<QDateTime> addedAt{};
    Column<qint64> position{};
    SqlColumns columns() const;
};

struct WatchHistoryCompanion {
    Column<QString> itemKey{};
    Column<QDateTime> lastWatched{};
    Column<qint64> positionMs{};
    Column<std::optional<qint64>> durationMs{};
    Column<std::optional<qint64>> episodeIndex{};
    SqlColumns columns() const;
};

// Has no id or playlist column, so a hidden category is matched by kind and name alone.
struct HiddenCategoriesCompanion {
    Column<MediaKind> kind{};
    Column<QString> name{};
    Column<bool> isNew{};
    SqlColumns columns() const;
};

struct HiddenChannelsCompanion {
    Column<QString> itemKey{};
    Column<bool> isNew{};
    SqlColumns columns() const;
};

struct ChannelOrderCompanion {
    Column<QString> scope{};
    Column<QString> itemKey{};
    Column<qint64> position{};
    SqlColumns columns() const;
};

struct SettingsCompanion {
    Column<QString> settingKey{};
    Column<QString> settingValue{};
    SqlColumns columns() const;
};

} // namespace koru42
