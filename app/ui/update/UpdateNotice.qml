import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Update

// What stands in place of the whole shell while a mandatory update is offered: the update panel,
// centred, at most 480 wide, without a "later" choice; scrollable when the window is too low.
Rectangle {
    id: root

    readonly property var updates: ServiceScope.services ? ServiceScope.services.updates : null
    // The offer shown; the service's current one unless given.
    property var info: updates ? updates.available : undefined
    readonly property var offer: info
    // True while the notice has to replace the shell.
    readonly property bool active: !!offer && offer.mandatory

    visible: active
    color: Theme.background

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        UpdateContent {
            id: content
            width: Math.min(480, root.width - 64)
            x: (root.width - width) / 2
            y: Math.max(32, (root.height - implicitHeight) / 2)
            info: root.info
        }
    }
}
