import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player
import Koru42.Update
import Koru42.Settings
import Koru42.Shell

// The round buttons at the right of the header: search, settings (with the update badge), and,
// depending on the tab, sort, edit order and view.
Row {
    id: actions

    property string currentTab: AppTab.live
    property var tabNodes: ({})

    signal select(string tab)
    signal toast(string text)

    readonly property var services: ServiceScope.services
    readonly property string kind: AppTab.kind(currentTab)
    // The order of the tab's kind; -1 on tabs without one.
    readonly property int sortMode: {
        const settings = services.settings
        if (kind === "live") return settings.liveSort
        if (kind === "movie") return settings.movieSort
        if (kind === "series") return settings.seriesSort
        return -1
    }
    readonly property string sortLabel: sortMode >= 0 ? services.settings.sortModeLabelOf(sortMode) : ""
    readonly property string viewLabel: services.settings.viewModeLabelOf(services.settings.viewMode)

    spacing: 6

    IconCircleButton {
        objectName: "nav-search"
        icon: "search"
        tooltip: qsTr("Suche")
        selected: actions.currentTab === AppTab.search
        onClicked: actions.select(AppTab.search)
        Component.onCompleted: actions.tabNodes[AppTab.search] = this
    }

    IconCircleButton {
        objectName: "nav-guide"
        icon: "guide"
        tooltip: qsTr("Programmführer")
        onClicked: actions.Window.window.openGuide(null)
    }

    IconCircleButton {
        id: settingsButton
        objectName: "nav-settings"
        readonly property bool updateAvailable: actions.services.updates.updateAvailable
        icon: "settings"
        tooltip: updateAvailable ? qsTr("Einstellungen") + " – " + qsTr("neue Version verfügbar")
                                 : qsTr("Einstellungen")
        selected: actions.currentTab === AppTab.settings
        onClicked: actions.select(AppTab.settings)
        Component.onCompleted: actions.tabNodes[AppTab.settings] = this

        // The update badge: over the top-right corner, 2 outwards; it takes no pointer input.
        Rectangle {
            objectName: "updateBadge"
            visible: settingsButton.updateAvailable
            width: 16
            height: 16
            radius: 8
            x: parent.width - width + 2
            y: -2
            color: Theme.error
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "!"
                color: Theme.white
                font.family: Theme.fontFamily
                font.pixelSize: 11
                font.bold: true
            }
        }
    }

    IconCircleButton {
        objectName: "sortButton"
        visible: actions.kind !== ""
        readonly property var _icons: ({ [View.Provider]: "numberedList", [View.Newest]: "new",
                                         [View.Rating]: "starOutline" })
        readonly property var _texts: ({ [View.Az]: "A–Z", [View.Za]: "Z–A" })
        icon: _icons[actions.sortMode] || ""
        shortText: _texts[actions.sortMode] || ""
        tooltip: qsTr("Sortierung") + ": " + qsTr(actions.sortLabel)
        onClicked: {
            const mode = actions.services.settings.cycleSortOf(actions.kind)
            actions.toast(qsTr("Sortiert") + ": " + qsTr(actions.services.settings.sortModeLabelOf(mode)))
        }
    }

    IconCircleButton {
        objectName: "editOrderButton"
        visible: actions.currentTab === AppTab.favorites
        readonly property bool editing: actions.services.favorites.editing
        icon: editing ? "check" : "pencil"
        tooltip: editing ? qsTr("Fertig") : qsTr("Reihenfolge bearbeiten")
        selected: editing
        onClicked: actions.services.favorites.editing = !editing
    }

    IconCircleButton {
        objectName: "viewButton"
        visible: actions.kind !== "" || actions.currentTab === AppTab.favorites
        readonly property var _icons: ({ [View.LargeTiles]: "gridLarge", [View.SmallTiles]: "gridSmall",
                                         [View.List]: "list" })
        icon: _icons[actions.services.settings.viewMode] || "gridLarge"
        tooltip: qsTr("Ansicht") + ": " + qsTr(actions.viewLabel)
        onClicked: actions.services.settings.cycleViewModeFromUi()
    }
}
