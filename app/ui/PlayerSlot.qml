import QtQuick
import Koru42

// The embedded player: the video surface, and the placeholder while nothing plays. The surface is
// a focus stop of its own so that arrows can reach the player region.
TvFocusable {
    id: slot

    pressable: false
    focusedScale: 1
    // The slot reaches the window's edges, where a ring outside it would be cut off: its square
    // ring is drawn just inside instead.
    showRing: false
    label: qsTr("Tippe auf einen Sender oder Film")

    Rectangle {
        anchors.fill: parent
        color: "#000000"
    }

    // The video surface of the playback controller goes here (VideoSurface, filling the slot).
    Item {
        id: videoSlot
        anchors.fill: parent
    }

    Column {
        id: placeholder
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "playCircle"
            size: 44
            strokeWidth: 1.5
            color: "#6F7A8C"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Tippe auf einen Sender oder Film")
            color: "#6F7A8C"
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: slot.highlighted
        color: "transparent"
        border.width: 3
        border.color: Theme.text
    }
}
