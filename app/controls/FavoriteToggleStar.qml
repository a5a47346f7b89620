import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Marks and unmarks a favourite with the pointer. It flips at once and pops, then follows the
// store again: callers pass `isFavorite` from the favourite keys, and the local override ends when
// that catches up or the star is given another entry.
Item {
    id: toggle

    property var item: null          // the entry, as item sources give it
    property bool isFavorite: false  // what the store says
    property real size: 16

    // The user flipped the star of `entry`; the owner of the favourites acts on it.
    signal toggled(var entry)

    // null: show isFavorite; else the look chosen by the last click.
    property var override: null
    readonly property bool shown: override === null ? isFavorite : override
    property real _pop: 0
    property var _itemId: item ? item.id : undefined

    width: size + 8
    height: size + 8

    onIsFavoriteChanged: if (override !== null && override === isFavorite) override = null
    on_ItemIdChanged: override = null

    function toggleNow() {
        override = !shown
        popAnimation.restart()
        if (item)
            toggled(item)
    }

    NumberAnimation {
        id: popAnimation
        target: toggle
        property: "_pop"
        from: 0
        to: 1
        duration: 300
    }

    StarPainter {
        x: 4
        y: 4
        width: toggle.size
        height: toggle.size
        filled: toggle.shown
        strokeWidth: toggle.shown ? 0.8 : 1.3
        dark: true
        scale: 1 + 0.35 * Math.sin(Math.PI * toggle._pop)
    }

    // Pointer only: the star takes no keyboard focus, and its clicks never reach the tile below.
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.toggleNow()
    }

    // Made on the first hover only: a grid holds hundreds of stars.
    Loader {
        anchors.fill: parent
        active: mouse.containsMouse
        sourceComponent: AppToolTip {
            text: toggle.shown ? qsTr("Aus Favoriten entfernen") : qsTr("Zu Favoriten")
            shown: mouse.containsMouse
        }
    }
}
