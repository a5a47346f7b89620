import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Update

// The current update offer in a framed box, for the settings view; empty when there is no offer.
Item {
    id: root

    readonly property var updates: ServiceScope.services ? ServiceScope.services.updates : null
    readonly property var offer: updates ? updates.available : undefined

    implicitWidth: 480
    implicitHeight: offer ? box.height + 12 : 0
    visible: !!offer

    Rectangle {
        id: box
        width: parent.width
        height: content.implicitHeight + 32
        radius: 12
        color: Theme.primaryTint
        border.width: 1
        border.color: Theme.primaryOutline

        UpdateContent {
            id: content
            x: 16
            y: 16
            width: parent.width - 32
            info: root.updates ? root.updates.available : undefined
            onLater: root.offer && !root.offer.mandatory ? function() { root.updates.postpone() } : null
        }
    }
}
