import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Update
import Koru42.Settings

// The settings tab: the stored playlists with their actions and the entry to add one, the two
// curation screens, the interface language, and the update notice with the device card. The
// curation screens replace this one while open; the back key closes them.
Item {
    id: view

    readonly property var services: ServiceScope.services
    // "", "categories" or "channels".
    property string subScreen: ""
    readonly property alias settingsModel: settings
    readonly property alias messages: messageBar

    SettingsModel {
        id: settings
        userLists: view.services.userLists
        imports: view.services.imports
        portal: view.services.portal
        revision: view.services.revision
        store: view.services.store
        catalog: view.services.catalog
        guide: view.services.guide
        onReported: (text) => messageBar.show(text, 4000)
    }

    Component.onCompleted: services.back.add(view, () => {
        if (view.subScreen === "")
            return false
        view.closeSubScreen()
        return true
    })
    Component.onDestruction: services.back.removeOf(view)

    function openSubScreen(which) {
        subScreen = which
    }
    function closeSubScreen() {
        const from = subScreen
        subScreen = ""
        Qt.callLater(() => (from === "categories" ? categoriesRow : from === "reminders" ? remindersRow
                                                                                         : channelsRow).forceActiveFocus())
    }

    // The playlist editor over the whole window; a successful import is reported (the import service
    // has sent it on to the portal).
    function openEditor(row) {
        const page = view.Window.window.openPage(editorPage, {playlist: row || {}})
        if (!page)
            return null
        page.finished.connect(function (result) {
            if (!result || !settings)
                return
            messageBar.show(qsTr("Geladen") + ": " + result.text, 4000)
        })
        return page
    }

    function openActions(id, name, row, refreshEvery) {
        actionSheet.opener = row
        actionSheet.playlistId = id
        actionSheet.heading = name
        actionSheet.refreshEvery = refreshEvery === undefined ? 24 : refreshEvery
        actionSheet.open()
    }

    // "Aktualisiert: <when>", and when it refreshes by itself.
    function refreshLine(row) {
        const when = row.refreshedAt > 0
                ? L10n.fill(qsTr("Aktualisiert: {when}"),
                            {when: new Date(row.refreshedAt).toLocaleString(Qt.locale(L10n.language), Locale.ShortFormat)})
                : ""
        return when
    }

    function _act(result, id, name) {
        if (result === "edit")
            openEditor(settings.playlistRow(id))
        else if (result === "reload")
            settings.reload(id)
        else if (result === "delete") {
            deleteDialog.playlistId = id
            deleteDialog.title = L10n.fill(qsTr("„{name}“ löschen?"), {name: name})
            deleteDialog.open()
        }
    }

    Component {
        id: editorPage
        PlaylistEditorPage {}
    }

    Loader {
        objectName: "settingsSubScreen"
        anchors.fill: parent
        active: view.subScreen !== ""
        sourceComponent: view.subScreen === "categories" ? categoriesScreen
                         : view.subScreen === "reminders" ? remindersScreen : channelsScreen
    }
    Component {
        id: remindersScreen
        RemindersView {
            onCloseRequested: view.closeSubScreen()
        }
    }
    Component {
        id: categoriesScreen
        HiddenCategoriesView {
            onCloseRequested: view.closeSubScreen()
        }
    }
    Component {
        id: channelsScreen
        HiddenChannelsView {
            onCloseRequested: view.closeSubScreen()
        }
    }

    component Caption: Text {
        textFormat: Text.PlainText
        topPadding: 12
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
    }

    Flickable {
        id: flick
        objectName: "settingsList"
        anchors.fill: parent
        // While a message shows, the list ends above it: the strip covers no text of the playlists or
        // the device card, wherever the list is scrolled.
        anchors.bottomMargin: messageBar.showing ? messageBar.footprint : 0
        visible: view.subScreen === ""
        enabled: visible
        contentWidth: width
        contentHeight: column.y + column.height + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: Math.round((flick.width - width) / 2)
            y: 24
            width: Math.min(720, flick.width - 48)
            spacing: 10

            Text {
                objectName: "settingsTitle"
                textFormat: Text.PlainText
                text: qsTr("Einstellungen")
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 28
                font.bold: true
            }

            Caption { text: qsTr("PLAYLISTS") }
            Text {
                objectName: "demoNote"
                textFormat: Text.PlainText
                visible: settings.loaded && settings.playlists.length === 0
                width: parent.width
                text: qsTr("Noch keine Playlist – zu sehen sind Demo-Daten. Füge deine Xtream-Zugangsdaten oder einen M3U-Link hinzu.")
                color: Theme.textSoft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                wrapMode: Text.Wrap
                bottomPadding: 4
            }
            Repeater {
                model: settings.playlists
                SettingsRow {
                    id: playlistRow
                    required property var modelData
                    required property int index
                    objectName: "playlistRow" + index
                    width: column.width
                    icon: "playlist"
                    title: modelData.name
                    detail: [view.refreshLine(modelData),
                             modelData.hasGuide
                             ? L10n.fill(qsTr("Programmführer: {n} von {total} Sendern"),
                                         {n: L10n.count(modelData.guideChannels), total: L10n.count(modelData.liveChannels)})
                             : ""].filter(t => t !== "").join(" · ")
                    problem: modelData.refreshError !== "" ? modelData.refreshError : modelData.guideError
                    trailingIcon: "more"
                    onClicked: view.openActions(modelData.id, modelData.name, playlistRow, modelData.refreshEvery)
                }
            }
            SettingsRow {
                objectName: "addPlaylistRow"
                width: parent.width
                icon: "add"
                title: qsTr("Playlist hinzufügen")
                onClicked: view.openEditor(null)
            }
            Item { width: 1; height: 6 }
            SettingsRow {
                id: categoriesRow
                objectName: "hideCategoriesRow"
                width: parent.width
                icon: "eyeOff"
                title: qsTr("Kategorien ausblenden")
                trailingIcon: "chevronRight"
                onClicked: view.openSubScreen("categories")
            }
            SettingsRow {
                id: channelsRow
                objectName: "hideChannelsRow"
                width: parent.width
                icon: "tvOff"
                title: qsTr("Sender ausblenden")
                trailingIcon: "chevronRight"
                onClicked: view.openSubScreen("channels")
            }
            SettingsRow {
                id: remindersRow
                objectName: "remindersRow"
                width: parent.width
                icon: "bell"
                title: qsTr("Erinnerungen")
                detail: view.services.reminders.list.length > 0 ? L10n.count(view.services.reminders.list.length) : ""
                trailingIcon: "chevronRight"
                onClicked: view.openSubScreen("reminders")
            }

            Caption { text: qsTr("KINDERSICHERUNG") }
            SettingsRow {
                id: pinRow
                objectName: "pinRow"
                readonly property var lock: view.services.parentalPin
                width: parent.width
                icon: "lock"
                title: lock.hasPin ? qsTr("PIN ändern") : qsTr("PIN festlegen")
                detail: lock.hasPin ? "" : qsTr("Gesperrte Kategorien und Sender brauchen eine PIN")
                problem: lock.damaged ? qsTr("Die gespeicherte PIN ist beschädigt. Entsperren ist nicht möglich.") : ""
                onClicked: lock.ask(lock.hasPin ? "change" : "set")
            }
            SettingsRow {
                objectName: "removePinRow"
                visible: pinRow.lock.hasPin
                width: parent.width
                icon: "lockOpen"
                title: qsTr("PIN entfernen")
                detail: qsTr("Hebt alle Sperren auf")
                onClicked: pinRow.lock.ask("remove")
            }
            SettingsRow {
                objectName: "unlockHoursRow"
                visible: pinRow.lock.hasPin
                width: parent.width
                icon: "clock"
                title: qsTr("Entsperrt bleiben")
                detail: pinRow.lock.unlockHours === 0 ? qsTr("bis zum Beenden")
                        : pinRow.lock.unlockHours === 1 ? qsTr("1 Stunde")
                        : L10n.fill(qsTr("{n} Stunden"), {n: pinRow.lock.unlockHours})
                onClicked: pinRow.lock.cycleUnlockHours()
            }
            SettingsRow {
                objectName: "lockNowRow"
                visible: pinRow.lock.open
                width: parent.width
                icon: "lock"
                title: qsTr("Jetzt sperren")
                detail: qsTr("Entsperrt")
                onClicked: pinRow.lock.lockAgain()
            }

            Caption { text: qsTr("SPRACHE") }
            Row {
                spacing: 12
                Repeater {
                    model: [{code: "de", label: "Deutsch"}, {code: "tr", label: "Türkçe"},
                            {code: "en", label: "English"}]
                    PillButton {
                        required property var modelData
                        objectName: "language-" + modelData.code
                        text: modelData.label
                        selected: L10n.language === modelData.code
                        filled: true
                        onClicked: settings.chooseLanguage(modelData.code)
                    }
                }
            }

            Caption { text: qsTr("GERÄT") }
            UpdateBanner {
                width: parent.width
            }
            TvFocusable {
                objectName: "deviceCard"
                width: parent.width
                height: card.implicitHeight + 32
                pressable: false
                borderRadius: 12
                label: qsTr("GERÄT")
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: Theme.surface
                }
                DeviceCard {
                    id: card
                    x: 16
                    y: 16
                    width: parent.width - 32
                }
            }
        }
    }

    PlaylistActionSheet {
        id: actionSheet
        objectName: "playlistActions"
        property var playlistId: null
        property Item opener: null
        // The focus goes back to the playlist's row first: the editor returns it there too.
        onChosen: (result) => {
            if (opener)
                opener.forceActiveFocus(Qt.OtherFocusReason)
            view._act(result, playlistId, heading)
        }
        onRefreshChosen: (every) => settings.setRefreshEvery(playlistId, every)
    }

    ConfirmDialog {
        id: deleteDialog
        objectName: "deleteDialog"
        property var playlistId: null
        text: qsTr("Die Playlist und alle ihre Sender, Filme und Serien werden von diesem Gerät entfernt.")
        confirmText: qsTr("Löschen")
        onAnswered: (confirmed) => {
            if (confirmed)
                settings.remove(playlistId)
            if (actionSheet.opener)
                actionSheet.opener.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    // The reload's progress: it cannot be dismissed, neither by a click outside nor by the back key.
    AppPopup {
        id: progressDialog
        objectName: "reloadProgress"
        visible: settings.reloading
        closePolicy: Popup.NoAutoClose
        anchors.centerIn: parent
        width: Math.min(420, view.width - 48)
        padding: 24
        function popGuard() {
            return false
        }
        background: Rectangle {
            color: Theme.dialogBackground
            radius: Theme.dialogRadius
        }
        contentItem: Row {
            spacing: 16
            Spinner {
                anchors.verticalCenter: parent.verticalCenter
                size: 28
            }
            Text {
                objectName: "reloadProgressText"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                width: progressDialog.availableWidth - 44
                text: settings.progressText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
        }
    }

    HintStrip {
        id: messageBar
        objectName: "settingsMessage"
        z: 10
    }
}
