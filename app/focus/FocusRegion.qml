import QtQuick
import Koru42.Theme
import Koru42.Focus

// Groups an area of the screen ("header", "content", "player"): its controls form one traversal
// group (they sit together in the item tree), and when an arrow key brings the focus into the
// region the focus goes back to the control that last had it there. Entering by mouse, Tab or code
// keeps the focus where it landed.
Item {
    id: region

    property string label: ""
    // The last focused control inside the region.
    property Item lastFocused: null
    // Whether the primary focus is inside the region right now; a change to true is an entry.
    property bool _inside: false

    function _contains(item) {
        for (let it = item; it; it = it.parent) {
            if (it === region)
                return true
        }
        return false
    }

    Connections {
        target: region.Window.window
        function onActiveFocusItemChanged() {
            const item = region.Window.window.activeFocusItem
            if (!item || item === region || !region._contains(item)) {
                region._inside = false
                return
            }
            const entering = !region._inside
            region._inside = true
            const remembered = region.lastFocused
            region.lastFocused = item
            if (entering && TvFocus.arrowHeld && remembered && remembered !== item)
                // Not from inside this focus change: the move that brought the focus here is
                // still being applied.
                Qt.callLater(region._returnTo, remembered)
        }
    }

    function _returnTo(remembered) {
        if (remembered && _contains(remembered) && remembered.visible && remembered.enabled
                && remembered.activeFocusOnTab && !remembered.activeFocus) {
            remembered.forceActiveFocus(Qt.TabFocusReason)
            TvFocus.scrollIntoView(remembered)
        }
    }
}
