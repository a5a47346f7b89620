import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Settings

// Adds a playlist or changes one: an Xtream account (server, user name, password) or an M3U link,
// each with an optional guide address; tests an account and imports. Opened over the shell as a
// page (Main.openPage); finished(result) with playlistId and the summary's text after a successful
// import, with null when left without one. While it works every control is disabled and the back
// key does nothing.
Item {
    id: page

    // The stored row to edit (SettingsModel.playlistRow), or empty for a new playlist.
    property var playlist: ({})
    readonly property alias editor: editorState
    readonly property bool xtream: editorState.kind === "xtream"

    signal finished(var result)

    // The route's close: the back key, the back button.
    function close() {
        if (!editorState.working)
            finished(null)
    }
    function popGuard() {
        return !editorState.working
    }

    PlaylistEditorModel {
        id: editorState
        imports: ServiceScope.services.imports
        playlist: page.playlist
        onSaved: (summary) => page.finished(summary)
    }

    Component.onCompleted: Qt.callLater(() => (page.xtream ? xtreamButton : m3uButton).forceActiveFocus())

    // Disabled controls lose the focus: the button that started the work gets it back afterwards.
    property Item _returnFocus: null
    function _start(button, action) {
        _returnFocus = button
        action()
    }
    Connections {
        target: editorState
        function onStatusChanged() {
            if (!editorState.working && page._returnFocus && page._returnFocus.visible)
                page._returnFocus.forceActiveFocus(Qt.OtherFocusReason)
            // On a short window the box appears below the buttons: it is brought into view.
            if (editorState.status !== "idle")
                revealStatus.restart()
        }
    }
    // After the column has laid the box out.
    Timer {
        id: revealStatus
        interval: 30
        onTriggered: {
            const bottom = form.y + statusBox.y + statusBox.height + 24
            if (bottom > flick.contentY + flick.height)
                flick.contentY = Math.max(0, Math.min(bottom - flick.height, flick.contentHeight - flick.height))
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    FocusRegion {
        id: region
        label: "playlist-editor"
        anchors.fill: parent

        Flickable {
            id: flick
            anchors.fill: parent
            contentWidth: width
            contentHeight: form.height + 64
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: form
                x: Math.round((flick.width - width) / 2)
                y: 32
                width: Math.min(640, flick.width - 48)
                spacing: 16
                enabled: !editorState.working

                PillButton {
                    id: backButton
                    objectName: "editorBack"
                    icon: "arrowBack"
                    text: qsTr("Zurück")
                    filled: true
                    onClicked: page.close()
                }

                Text {
                    objectName: "editorTitle"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: editorState.editing ? qsTr("Playlist bearbeiten") : qsTr("Playlist hinzufügen")
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 28
                    font.bold: true
                    wrapMode: Text.Wrap
                }

                Column {
                    width: parent.width
                    spacing: 8
                    Text {
                        textFormat: Text.PlainText
                        text: qsTr("ART")
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.4
                    }
                    Row {
                        spacing: 12
                        PillButton {
                            id: xtreamButton
                            objectName: "kindXtream"
                            text: qsTr("Xtream Codes")
                            selected: page.xtream
                            filled: true
                            onClicked: editorState.chooseKind("xtream")
                        }
                        PillButton {
                            id: m3uButton
                            objectName: "kindM3u"
                            text: qsTr("M3U-Link")
                            selected: !page.xtream
                            filled: true
                            onClicked: editorState.chooseKind("m3u")
                        }
                    }
                }

                TvTextField {
                    objectName: "nameField"
                    width: parent.width
                    label: qsTr("NAME")
                    hint: qsTr("z. B. Mein Anbieter")
                    text: editorState.name
                    onTextEdited: editorState.name = text
                }
                TvTextField {
                    objectName: "urlField"
                    width: parent.width
                    label: page.xtream ? qsTr("SERVER (HOST)") : qsTr("LINK ZUR M3U-LISTE")
                    hint: page.xtream ? "http://mein-anbieter.de:8080" : "http://mein-anbieter.de/get.php?…"
                    urlInput: true
                    text: editorState.url
                    onTextEdited: editorState.url = text
                }
                TvTextField {
                    objectName: "userField"
                    visible: page.xtream
                    width: parent.width
                    label: qsTr("BENUTZERNAME")
                    text: editorState.username
                    onTextEdited: editorState.username = text
                }
                TvTextField {
                    objectName: "passwordField"
                    visible: page.xtream
                    width: parent.width
                    label: qsTr("PASSWORT")
                    obscure: true
                    last: true
                    text: editorState.password
                    onTextEdited: editorState.password = text
                }
                TvTextField {
                    objectName: "epgField"
                    width: parent.width
                    label: qsTr("TV-PROGRAMM (EPG) – OPTIONAL")
                    hint: page.xtream ? qsTr("leer lassen = vom Server") : "http://…/epg.xml"
                    urlInput: true
                    last: true
                    text: editorState.epgUrl
                    onTextEdited: editorState.epgUrl = text
                }

                Flow {
                    width: parent.width
                    spacing: 12
                    PillButton {
                        objectName: "testButton"
                        visible: page.xtream
                        icon: "check"
                        text: qsTr("Verbindung testen")
                        id: testButton
                        filled: true
                        onClicked: page._start(testButton, () => editorState.test())
                    }
                    PillButton {
                        objectName: "saveButton"
                        icon: "download"
                        text: qsTr("Speichern und laden")
                        id: saveButton
                        selected: true
                        onClicked: page._start(saveButton, () => editorState.save())
                    }
                }

                Rectangle {
                    id: statusBox
                    objectName: "statusBox"
                    visible: editorState.status !== "idle"
                    width: parent.width
                    height: statusText.implicitHeight + 28
                    radius: 12
                    color: Theme.surface
                    border.width: 1
                    border.color: editorState.status === "error" ? Theme.error : Theme.outline

                    Item {
                        id: indicator
                        x: 14
                        y: 14
                        width: 22
                        height: 22
                        Spinner {
                            visible: editorState.status === "working"
                            size: 22
                        }
                        Icon {
                            visible: editorState.status === "ok" || editorState.status === "error"
                            name: editorState.status === "ok" ? "check" : "error"
                            size: 22
                            color: editorState.status === "ok" ? Theme.primary : Theme.error
                        }
                    }
                    Text {
                        id: statusText
                        objectName: "statusText"
                        textFormat: Text.PlainText
                        anchors.left: indicator.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        y: 14
                        text: editorState.message
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        lineHeight: 1.15
                        wrapMode: Text.Wrap
                    }
                }

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: qsTr("Die Zugangsdaten bleiben nur auf diesem Gerät gespeichert.")
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
