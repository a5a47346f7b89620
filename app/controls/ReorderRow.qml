import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// A row of a list the user orders, as the list's delegate: its place (activating it asks for a new
// one), the row's own content between, and a handle on the right to drag it with the list's
// ReorderDrag. The row follows the pointer while dragged and stands aside while another passes.
FocusScope {
    id: row

    required property int index
    property ReorderDrag reorder: null
    property real placeWidth: height
    property real placeRadius: Theme.rowRadius
    property real numberSize: 13
    property real handleWidth: 44
    property real handleIconSize: 18
    // The place a moved entry went to (-1: none), and whether the new place is still being asked
    // for: the row that shows up there afterwards claims the focus.
    property int focusAfterMove: -1
    property bool asking: false
    // Between the place and the handle.
    default property alias content: middle.data

    readonly property bool dragging: reorder !== null && reorder.from === index

    signal positionRequested()
    // A row built or shifted into the moved entry's place: the list gives it the focus back (the
    // focused row was rebuilt by the move).
    signal movedFocusClaimed()

    function takeFocus() {
        place.forceActiveFocus()
    }
    function _claimMovedFocus() {
        if (index === focusAfterMove && !asking)
            movedFocusClaimed()
    }
    Component.onCompleted: _claimMovedFocus()
    onIndexChanged: _claimMovedFocus()
    z: dragging ? 10 : 0

    Rectangle {
        id: body
        objectName: "rowBody"
        width: parent.width
        height: parent.height
        y: row.dragging ? row.reorder.offset : row.reorder ? row.reorder.shiftOf(row.index) : 0
        Behavior on y {
            enabled: row.reorder !== null && row.reorder.active && !row.dragging
            NumberAnimation { duration: Theme.dragGapMs; easing.type: Easing.OutCubic }
        }
        radius: Theme.rowRadius
        color: Theme.surfaceSunken
        border.width: row.dragging ? 1 : 0
        border.color: Theme.primaryOutline
        opacity: row.dragging ? 0.92 : 1

        PositionCell {
            id: place
            objectName: "place"
            focus: true
            width: row.placeWidth
            height: parent.height
            borderRadius: row.placeRadius
            number: row.index + 1
            fontSize: row.numberSize
            onActivated: row.positionRequested()
        }
        Item {
            id: middle
            x: place.width + 12
            width: handle.x - x
            height: parent.height
        }
        Item {
            id: handle
            objectName: "dragHandle"
            x: parent.width - width
            width: row.handleWidth
            height: parent.height
            Icon {
                anchors.centerIn: parent
                name: "dragHandle"
                size: row.handleIconSize
                color: Theme.textMuted
            }
            // The row follows the pointer from the press on; the drop reports the place.
            MouseArea {
                anchors.fill: parent
                cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                preventStealing: true
                onPressed: (mouse) => row.reorder.begin(row.index, mapToItem(row.reorder.list, mouse.x, mouse.y).y)
                onPositionChanged: (mouse) => row.reorder.follow(mapToItem(row.reorder.list, mouse.x, mouse.y).y)
                onReleased: row.reorder.end(true)
                onCanceled: row.reorder.end(false)
            }
        }
    }
}
