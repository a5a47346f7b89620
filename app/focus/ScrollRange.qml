import QtQuick

// How far a flickable scrolls sideways: over its content and its margins. A row with a left margin
// rests at originX − leftMargin, so scrolling back ends there, and scrolling on ends with the right
// margin shown.
QtObject {
    property Flickable flickable: null

    readonly property real minX: flickable ? flickable.originX - flickable.leftMargin : 0
    readonly property real maxX: flickable
                                 ? Math.max(minX, minX + flickable.leftMargin + flickable.contentWidth
                                                  + flickable.rightMargin - flickable.width)
                                 : 0

    function clampX(x) {
        return Math.max(minX, Math.min(maxX, x))
    }
}
