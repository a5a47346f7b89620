import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The right-hand pane of the landscape layout: the player at 16:9, as large as the pane allows,
// centred, and the information about what plays below it.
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

    PlayerInfoPanel {
        objectName: "infoPanelArea"
        anchors.top: playerRegion.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
    }
}
