#pragma once

#include "Records.h"
#include "SqlValue.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace koru42 {

class SqlConnection;

// Partial rows: a column is either absent (std::nullopt) or carries a value, which may itself be
// null for nullable columns. On insert an absent column takes its default; on update it is left
// unchanged. `columns()` lists the present columns with their values, in creation order.
template <typename T> using Column = std::optional<T>;
using SqlColumns = QList<std::pair<const char*, SqlValue>>;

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

namespace ops {
// Inserts one row of `table` with the present columns; the others take their defaults. Returns the
// new row id. Tests build their fixtures with it.
qint64 insertRow(SqlConnection& c, const char* table, const SqlColumns& columns);
} // namespace ops

} // namespace koru42
