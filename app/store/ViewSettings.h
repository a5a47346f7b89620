#pragma once

#include "MediaKind.h"

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace koru42 {

// The view settings' values, also as QML enums (View.LargeTiles, View.Az …).
namespace view {
Q_NAMESPACE

// How catalog lists are drawn; stored by value name.
enum class ViewMode { LargeTiles, SmallTiles, List };
Q_ENUM_NS(ViewMode)

// How catalog lists are ordered; stored by value name.
enum class SortMode { Provider, Az, Za, Newest, Rating };
Q_ENUM_NS(SortMode)

} // namespace view

using view::SortMode;
using view::ViewMode;

inline constexpr std::array<ViewMode, 3> kAllViewModes{ViewMode::LargeTiles, ViewMode::SmallTiles,
                                                       ViewMode::List};
inline constexpr std::array<SortMode, 5> kAllSortModes{SortMode::Provider, SortMode::Az, SortMode::Za,
                                                       SortMode::Newest, SortMode::Rating};

QString viewModeName(ViewMode mode);
std::optional<ViewMode> viewModeFromName(QStringView name);
QString viewModeLabel(ViewMode mode); // German; shown through tr()

QString sortModeName(SortMode mode);
std::optional<SortMode> sortModeFromName(QStringView name);
QString sortModeLabel(SortMode mode);

} // namespace koru42
