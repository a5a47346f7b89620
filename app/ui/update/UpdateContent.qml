import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Update

// The panel of one update offer: title, release notes, and either the install and later buttons or the
// download's progress; the last failed install's text below. Used by the banner in the settings and by
// the notice of a mandatory update.
Column {
    id: root

    // The offer (an updateInfo).
    property var info
    // Called by "Später"; null hides that button.
    property var onLater: null

    // Qt 6.4 loses the fields of a C++ value kept in a `var` property when it is read again later, so
    // the fields are copied out the moment an offer arrives.
    readonly property var offer: info ? {version: String(info.version), notes: String(info.notes),
                                         mandatory: info.mandatory === true} : null
    readonly property var updates: ServiceScope.services ? ServiceScope.services.updates : null
    readonly property bool downloading: !!updates && updates.progress !== undefined && updates.progress !== null
    readonly property real share: downloading ? updates.progress : 0
    readonly property string notes: offer ? offer.notes.trim() : ""

    spacing: 0

    Component.onCompleted: if (offer && offer.mandatory) installButton.forceActiveFocus()

    UpdateContentState {
        id: panelState
        updates: root.updates
    }

    Row {
        width: parent.width
        spacing: 10

        Icon {
            id: titleGlyph
            anchors.verticalCenter: parent.verticalCenter
            name: "systemUpdate"
            size: 22
            color: Theme.primary
        }
        Text {
            objectName: "title"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - titleGlyph.width - parent.spacing
            wrapMode: Text.Wrap
            text: L10n.fill(root.offer && root.offer.mandatory ? qsTr("Update erforderlich: Version {v}")
                                                               : qsTr("Neue Version {v} verfügbar"),
                            {v: root.offer ? root.offer.version : ""})
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.bold: true
        }
    }

    Item {
        visible: root.notes !== ""
        width: 1
        height: 8
    }
    Text {
        objectName: "notes"
        textFormat: Text.PlainText
        visible: root.notes !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: root.offer ? root.offer.notes : ""
        color: Theme.textSoft
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    Item {
        width: 1
        height: 12
    }

    Flow {
        objectName: "buttons"
        visible: !root.downloading
        width: parent.width
        spacing: 8

        PillButton {
            id: installButton
            objectName: "installButton"
            selected: true
            icon: "download"
            text: qsTr("Jetzt installieren")
            onClicked: panelState.install()
        }
        PillButton {
            objectName: "laterButton"
            visible: typeof root.onLater === "function"
            filled: true
            text: qsTr("Später")
            onClicked: root.onLater()
        }
    }

    Column {
        objectName: "download"
        visible: root.downloading
        width: parent.width
        spacing: 6

        Rectangle {
            id: track
            width: parent.width
            height: 6
            radius: 3
            color: Theme.trackFaint
            clip: true

            Rectangle {
                visible: root.share > 0
                width: track.width * Math.min(1, root.share)
                height: parent.height
                radius: 3
                color: Theme.primary
            }
            // Without a known share a segment runs through the track.
            Rectangle {
                id: runner
                visible: root.share <= 0
                width: track.width * 0.3
                height: parent.height
                radius: 3
                color: Theme.primary
                NumberAnimation on x {
                    running: runner.visible
                    loops: Animation.Infinite
                    from: -runner.width
                    to: track.width
                    duration: 1200
                }
            }
        }
        Text {
            objectName: "progressText"
            textFormat: Text.PlainText
            text: L10n.fill(qsTr("Lade herunter … {p} %"), {p: Math.round(root.share * 100)})
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    Item {
        visible: panelState.failure !== ""
        width: 1
        height: 8
    }
    Text {
        objectName: "failure"
        textFormat: Text.PlainText
        visible: panelState.failure !== ""
        width: parent.width
        wrapMode: Text.Wrap
        text: panelState.failure
        color: Theme.error
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
