import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player
import Koru42.Update
import Koru42.Settings
import Koru42.Browse
import Koru42.Shell

// The one main screen: the header with the tabs, the content of the current tab and the player,
// beside the lists in a landscape window and above them in a portrait one. It also runs the
// background start-up work after the first frame, shows status messages and toasts, gives way to
// the notice of a mandatory update, and serves the back key at the top level.
Item {
    id: shell

    readonly property var services: ServiceScope.services
    property string currentTab: AppTab.live
    readonly property bool portrait: height > width
    readonly property alias headerItem: header
    readonly property alias snackBarItem: snackBar
    // What the content area shows: the catalog tabs are identified with the catalog revision, so a
    // new revision builds them afresh.
    readonly property string contentKey: {
        const kind = AppTab.kind(currentTab)
        return kind !== "" ? kind + "-" + services.revision.value : currentTab
    }

    // The available update (null, or an object with version, build, notes, url, mandatory).
    readonly property var updateInfo: {
        const updates = services.updates
        return updates && updates.available !== undefined ? updates.available : null
    }
    readonly property bool updateRequired: updateInfo !== null && typeof updateInfo === "object"
                                           && updateInfo.mandatory === true

    // Asks the platform to leave the application (back on the live tab).
    signal leaveRequested()

    function select(tab) {
        if (tab === currentTab)
            return
        if (currentTab === AppTab.favorites)
            services.favorites.editing = false
        currentTab = tab
    }

    function focusTab(tab) {
        const node = header.tabNodes[tab]
        if (node)
            node.forceActiveFocus(Qt.OtherFocusReason)
    }

    function _tabHasFocus() {
        for (const tab of AppTab.all) {
            const node = header.tabNodes[tab]
            if (node && node.activeFocus)
                return true
        }
        return false
    }

    // Back at the top level: open screens first, then up to the tab bar, then to the live tab, then
    // out of the application.
    function handleBackKey() {
        if (services.back.handle())
            return
        if (TvFocus.keyboardMode && !_tabHasFocus()) {
            focusTab(currentTab)
            return
        }
        if (currentTab === AppTab.live) {
            leaveRequested()
            return
        }
        select(AppTab.live)
        focusTab(AppTab.live)
    }

    function showToast(text) {
        snackBar.show(text, 1200)
    }
    function showStatus(text) {
        snackBar.show(text, 3000)
    }
    function showHint(text) {
        snackBar.show(text, 1600)
    }

    Component.onCompleted: {
        BackAction.rootGuard = handleBackKey
        _rebuildContent()
        // Otherwise every change would be lost without a word.
        if (services.storeReadOnly)
            snackBar.show(qsTr("Die Datenbank ist schreibgeschützt: Favoriten, Verlauf und Einstellungen werden nicht gespeichert."), 10000)
    }
    Component.onDestruction: if (BackAction.rootGuard === handleBackKey) BackAction.rootGuard = null

    // The background work starts once the first frame is on screen.
    Connections {
        id: firstFrame
        target: shell.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            shell.services.startSequence.startAfterFirstFrame()
        }
    }

    Connections {
        target: shell.services.portal
        function onMessageChanged() {
            const message = shell.services.portal.message
            if (message)
                shell.showStatus(message)
        }
    }

    Item {
        id: normalShell
        anchors.fill: parent
        visible: !shell.updateRequired
        enabled: visible

        readonly property real leftWidth: shell.portrait ? width : Math.round(0.55 * width)
        readonly property real portraitPlayerHeight: width * 9 / 16

        ShellHeader {
            id: header
            objectName: "header"
            width: normalShell.leftWidth
            height: implicitHeight
            currentTab: shell.currentTab
            onSelect: (tab) => shell.select(tab)
            onToast: (text) => shell.showToast(text)
        }

        // Portrait: the player at 16:9 over the full width, between header and content.
        FocusRegion {
            id: portraitPlayer
            label: "player"
            visible: shell.portrait
            y: header.height
            width: parent.width
            height: shell.portrait ? normalShell.portraitPlayerHeight : 0
            Loader {
                anchors.fill: parent
                active: shell.portrait
                sourceComponent: PlayerSlot { objectName: "playerSlot" }
            }
        }

        FocusRegion {
            id: contentRegion
            objectName: "contentRegion"
            label: "content"
            y: shell.portrait ? portraitPlayer.y + portraitPlayer.height : header.height
            width: normalShell.leftWidth
            height: parent.height - y
            clip: true

            Loader {
                id: content
                objectName: "tabContent"
                anchors.fill: parent
                property string key: ""
                sourceComponent: {
                    if (AppTab.kind(shell.currentTab) !== "")
                        return catalogScreen
                    if (shell.currentTab === AppTab.favorites)
                        return favoritesScreen
                    if (shell.currentTab === AppTab.search)
                        return searchScreen
                    return settingsScreen
                }
            }
        }

        Rectangle {
            visible: !shell.portrait
            x: normalShell.leftWidth
            width: 1
            height: parent.height
            color: Theme.surfaceRaised
        }

        Loader {
            active: !shell.portrait
            x: normalShell.leftWidth + 1
            width: parent.width - x
            height: parent.height
            sourceComponent: PlayerPane {}
        }
    }

    // A new key discards the screen with all its state and builds a fresh one.
    onContentKeyChanged: _rebuildContent()
    function _rebuildContent() {
        content.active = false
        content.key = contentKey
        content.active = true
    }

    Component {
        id: catalogScreen
        CatalogView {
            objectName: "screen-" + content.key
            kind: AppTab.kind(shell.currentTab)
        }
    }
    Component {
        id: favoritesScreen
        FavoritesView {
            objectName: "screen-" + content.key
        }
    }
    Component {
        id: searchScreen
        SearchView {
            objectName: "screen-" + content.key
        }
    }
    Component {
        id: settingsScreen
        SettingsView {
            objectName: "screen-" + content.key
        }
    }

    Loader {
        anchors.fill: parent
        active: shell.updateRequired
        sourceComponent: UpdateNotice {}
    }

    HintStrip {
        id: snackBar
        objectName: "snackBar"
        z: 10
    }
}
