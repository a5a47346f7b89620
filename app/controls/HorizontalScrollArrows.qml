import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// Page arrows over a horizontal list for the mouse: a back arrow while the list can scroll back,
// a forward arrow while it can scroll on. They page by 70 % of the visible width and never take
// the focus.
Item {
    id: arrows

    property Flickable flickable: null

    readonly property bool canBack: flickable !== null && flickable.contentX > range.minX + 1
    readonly property bool canForward: flickable !== null && flickable.contentX < range.maxX - 1

    function page(direction) {
        if (!flickable)
            return
        const target = range.clampX(flickable.contentX + direction * 0.7 * flickable.width)
        flickable.cancelFlick()
        pager.stop()
        pager.to = target
        pager.start()
    }

    anchors.fill: flickable

    ScrollRange {
        id: range
        flickable: arrows.flickable
    }

    NumberAnimation {
        id: pager
        target: arrows.flickable
        property: "contentX"
        duration: 250
        easing.type: Easing.OutCubic
    }

    // Inline components do not see this file's ids: the arrows are handed in as `owner`.
    component Arrow: Rectangle {
        id: arrow
        required property Item owner
        property string icon
        property string tooltip
        property int direction
        width: 28
        height: 28
        radius: 14
        color: Theme.scrollArrowBackground
        anchors.verticalCenter: parent.verticalCenter
        Icon {
            anchors.centerIn: parent
            name: arrow.icon
            size: 20
            color: Theme.white
        }
        MouseArea {
            id: mouse
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: arrow.owner.page(arrow.direction)
        }
        AppToolTip {
            text: arrow.tooltip
            shown: mouse.containsMouse
        }
    }

    Arrow {
        owner: arrows
        visible: arrows.canBack
        x: 2
        icon: "chevronLeft"
        tooltip: qsTr("Zurück")
        direction: -1
    }
    Arrow {
        owner: arrows
        visible: arrows.canForward
        x: arrows.width - width - 2
        icon: "chevronRight"
        tooltip: qsTr("Weiter")
        direction: 1
    }
}
