/*
 * Maps the view and sort enums to the names they are stored by and to German display labels, and
 * parses stored names back into enum values.
 */
#include "ViewSettings.h"

namespace koru42 {

namespace {

// A linear, case-sensitive search over every value of the enum, so "list" gives ViewMode::List
// while "List" gives nullopt; an unknown or empty name also gives nullopt.
template <typename E, std::size_t N>
std::optional<E> fromName(QStringView name, const std::array<E, N>& all, QString (*nameOf)(E)) {
    for (E value : all) {
        if (name == nameOf(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

QString viewModeName(ViewMode mode) {
    switch (mode) {
    case ViewMode::LargeTiles:
        return QStringLiteral("largeTiles");
    case ViewMode::SmallTiles:
        return QStringLiteral("smallTiles");
    case ViewMode::List:
        return QStringLiteral("list");
    }
    // This is reached only for a value outside the enumerators; the empty name it returns matches
    // no value in fromName.
    return {};
}

std::optional<ViewMode> viewModeFromName(QStringView name) {
    return fromName(name, kAllViewModes, viewModeName);
}

// These labels are the German text shown through tr(), separate from the stored names above.
QString viewModeLabel(ViewMode mode) {
    switch (mode) {
    case ViewMode::LargeTiles:
        return QStringLiteral("Große Kacheln");
    case ViewMode::SmallTiles:
        return QStringLiteral("Kleine Kacheln");
    case ViewMode::List:
        return QStringLiteral("Liste");
    }
    return {};
}

QString sortModeName(SortMode mode) {
    switch (mode) {
    case SortMode::Provider:
        return QStringLiteral("provider");
    case SortMode::Az:
        return QStringLiteral("az");
    case SortMode::Za:
        return QStringLiteral("za");
    case SortMode::Newest:
        return QStringLiteral("newest");
    case SortMode::Rating:
        return QStringLiteral("rating");
    }
    return {};
}

std::optional<SortMode> sortModeFromName(QStringView name) {
    return fromName(name, kAllSortModes, sortModeName);
}

QString sortModeLabel(SortMode mode) {
    switch (mode) {
    case SortMode::Provider:
        return QStringLiteral("Wie beim Anbieter");
    case SortMode::Az:
        return QStringLiteral("A–Z");
    case SortMode::Za:
        return QStringLiteral("Z–A");
    case SortMode::Newest:
        return QStringLiteral("Neueste zuerst");
    case SortMode::Rating:
        return QStringLiteral("Beste Bewertung");
    }
    return {};
}

} // namespace koru42
