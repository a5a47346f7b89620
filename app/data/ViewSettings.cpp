/*
 * Converts the view and sort modes to and from the stable names used for storage, and to the
 * German labels shown to the user. Reading a name back is a linear search over the kAll arrays, so
 * a mode left out of its array could be written but never read.
 */
#include "ViewSettings.h"

namespace koru42 {

namespace {

// Exact, case-sensitive match against each value's name; "List" or any unknown name gives nullopt,
// and the caller picks its own default.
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
    case ViewMode::largeTiles:
        return QStringLiteral("largeTiles");
    case ViewMode::smallTiles:
        return QStringLiteral("smallTiles");
    case ViewMode::list:
        return QStringLiteral("list");
    }
    // Reached only for a value outside the listed enumerators, for instance one cast from an
    // integer.
    return {};
}

std::optional<ViewMode> viewModeFromName(QStringView name) {
    return fromName(name, kAllViewModes, viewModeName);
}

QString viewModeLabel(ViewMode mode) {
    switch (mode) {
    case ViewMode::largeTiles:
        return QStringLiteral("Große Kacheln");
    case ViewMode::smallTiles:
        return QStringLiteral("Kleine Kacheln");
    case ViewMode::list:
        return QStringLiteral("Liste");
    }
    return {};
}

QString sortModeName(SortMode mode) {
    switch (mode) {
    case SortMode::provider:
        return QStringLiteral("provider");
    case SortMode::az:
        return QStringLiteral("az");
    case SortMode::za:
        return QStringLiteral("za");
    case SortMode::newest:
        return QStringLiteral("newest");
    case SortMode::rating:
        return QStringLiteral("rating");
    }
    return {};
}

std::optional<SortMode> sortModeFromName(QStringView name) {
    return fromName(name, kAllSortModes, sortModeName);
}

QString sortModeLabel(SortMode mode) {
    switch (mode) {
    case SortMode::provider:
        return QStringLiteral("Wie beim Anbieter");
    case SortMode::az:
        // The en dash belongs to the label only; the stored name stays "az".
        return QStringLiteral("A–Z");
    case SortMode::za:
        return QStringLiteral("Z–A");
    case SortMode::newest:
        return QStringLiteral("Neueste zuerst");
    case SortMode::rating:
        return QStringLiteral("Beste Bewertung");
    }
    return {};
}

} // namespace koru42
