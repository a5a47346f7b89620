import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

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
        color: Theme.black
    }

    readonly property var playback: ServiceScope.services ? ServiceScope.services.playback : null
    readonly property bool playing: !!playback && playback.kind !== ""

    VideoSurface {
        id: video
        anchors.fill: parent
        playback: slot.playback
    }

    // The last frame of the previous channel bridges the black gap of a zap.
    Image {
        anchors.fill: parent
        visible: !!slot.playback && slot.playback.hasBridgeFrame
        source: visible ? slot.playback.bridgeFrameSource : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        visible: !!slot.playback && slot.playback.error !== ""
        text: slot.playback ? slot.playback.error : ""
        color: Theme.text
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    Column {
        id: placeholder
        visible: !slot.playing
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "playCircle"
            size: 44
            strokeWidth: 1.5
            color: Theme.textDim
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Tippe auf einen Sender oder Film")
            color: Theme.textDim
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
