#pragma once

#include "MediaKind.h"

#include <QString>

#include <array>
#include <optional>

namespace koru42 {

// How catalog lists are drawn; stored by value name.
enum class ViewMode { largeTiles, smallTiles, list };
inline constexpr std::array<ViewMode, 3> kAllViewModes{ViewMode::largeTiles, ViewMode::smallTiles,
                                                       ViewMode::list};

// How catalog lists are ordered; stored by value name.
enum class SortMode { provider, az, za, newest, rating };
inline constexpr std::array<SortMode, 5> kAllSortModes{SortMode::provider, SortMode::az, SortMode::za,
                                                       SortMode::newest, SortMode::rating};

QString viewModeName(ViewMode mode);
std::optional<ViewMode> viewModeFromName(QStringView name);
QString viewModeLabel(ViewMode mode); // German; shown through tr()

QString sortModeName(SortMode mode);
std::optional<SortMode> sortModeFromName(QStringView name);
QString sortModeLabel(SortMode mode);

} // namespace koru42
