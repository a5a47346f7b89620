import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The right-hand pane of the landscape layout: the player at 16:9, as large as the pane allows,
// centred, and the information area below it.
Item {
    id: pane

    readonly property real playerHeight: Math.min(width * 9 / 16, height)

    FocusRegion {
        id: playerRegion
        label: "player"
        x: (pane.width - width) / 2
        width: pane.playerHeight * 16 / 9
        height: pane.playerHeight
        PlayerSlot {
            objectName: "playerSlot"
            anchors.fill: parent
        }
    }

    // The player information panel takes this area.
    Item {
        objectName: "infoPanelArea"
        anchors.top: playerRegion.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Text {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            text: qsTr("Hier erscheinen Programm, Schauspieler oder Folgen – je nachdem, was läuft.")
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
            lineHeight: 1.3
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            visible: parent.height > 60
        }
    }
}
