import QtQuick
import Koru42.Theme
import Koru42.Focus

// Lets the ordinary vertical mouse wheel scroll a horizontal list sideways. Placed over the list;
// clicks pass through. At the list's ends the wheel is left to the page around it.
MouseArea {
    id: wheel

    property Flickable flickable: null

    ScrollRange {
        id: range
        flickable: wheel.flickable
    }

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
        const target = range.clampX(f.contentX + delta)
        if (target === f.contentX)
            return
        f.cancelFlick()
        f.contentX = target
        event.accepted = true
    }
}
