pragma Singleton
import QtQuick

// The shell's tabs in their order, with their German labels (shown through qsTr) and the catalog
// kind of the first three.
QtObject {
    readonly property string live: "live"
    readonly property string movies: "movies"
    readonly property string series: "series"
    readonly property string favorites: "favorites"
    readonly property string search: "search"
    readonly property string settings: "settings"

    readonly property var all: [live, movies, series, favorites, search, settings]
    // The tabs that have a button in the tab row; search and settings are action buttons.
    readonly property var tabRow: [live, movies, series, favorites]

    readonly property var _labels: ({
        "live": QT_TR_NOOP("Live-TV"),
        "movies": QT_TR_NOOP("Filme"),
        "series": QT_TR_NOOP("Serien"),
        "favorites": QT_TR_NOOP("Favoriten"),
        "search": QT_TR_NOOP("Suche"),
        "settings": QT_TR_NOOP("Einstellungen")
    })
    readonly property var _kinds: ({ "live": "live", "movies": "movie", "series": "series" })

    function label(tab) {
        return _labels[tab] || ""
    }
    // The MediaKind name of a catalog tab, or "" for the others.
    function kind(tab) {
        return _kinds[tab] || ""
    }
}
