import QtQuick
import Koru42.Theme
import Koru42.Focus

// Lets the ordinary vertical mouse wheel scroll a horizontal list sideways. Placed over the list;
// clicks pass through. At the list's ends the wheel is left to the page around it.
MouseArea {
    id: wheel

    property Flickable flickable: null

    anchors.fill: flickable
    acceptedButtons: Qt.NoButton
    onWheel: (event) => {
        const f = wheel.flickable
        event.accepted = false
        if (!f)
            return
        const delta = event.angleDelta.y !== 0 ? -event.angleDelta.y : -event.angleDelta.x
        if (delta === 0)
            return
        const minX = f.originX
        const maxX = f.originX + Math.max(0, f.contentWidth - f.width)
        const target = Math.max(minX, Math.min(maxX, f.contentX + delta))
        if (target === f.contentX)
            return
        f.cancelFlick()
        f.contentX = target
        event.accepted = true
    }
}
