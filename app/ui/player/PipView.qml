import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// What the small picture-in-picture window shows: the player's own video surface, lent by the
// window while the view is shown, on black. A drag anywhere moves the window, a double click or
// Escape makes it big again; under the pointer two mini buttons offer play/pause and the way back.
Item {
    id: view

    property var pip: null
    property var engine: null
    // Where the lent video surface goes.
    readonly property Item surfaceArea: area
    readonly property bool hovered: hover.hovered
    readonly property bool paused: engine !== null && engine.paused

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }
    Item {
        id: area
        anchors.fill: parent
    }

    HoverHandler {
        id: hover
    }
    // A frameless window has no title bar to double-click, so it is never maximised that way.
    TapHandler {
        onDoubleTapped: (eventPoint) => {
            const onButtons = buttons.contains(view.mapToItem(buttons, eventPoint.position))
            if (view.pip && !(buttons.visible && onButtons))
                view.pip.exit()
        }
    }
    DragHandler {
        target: null
        onActiveChanged: if (active && view.pip) view.pip.startDrag()
    }

    Keys.onPressed: (event) => {
        if (event.key === Qt.Key_Escape && !event.isAutoRepeat && view.pip) {
            view.pip.exit()
            event.accepted = true
        }
    }

    component MiniButton: Rectangle {
        id: button
        property string icon: ""
        property string name: ""
        signal tapped()

        width: 32
        height: 32
        radius: 16
        color: Qt.rgba(0, 0, 0, 0.7)
        activeFocusOnTab: false
        Accessible.role: Accessible.Button
        Accessible.name: name
        Accessible.onPressAction: tapped()

        Icon {
            anchors.centerIn: parent
            name: button.icon
            size: 18
            color: Theme.white
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            onTapped: button.tapped()
        }
    }

    Row {
        id: buttons
        objectName: "pipButtons"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6
        anchors.rightMargin: 6
        spacing: 6
        visible: view.hovered

        MiniButton {
            objectName: "pipPlayPause"
            icon: view.paused ? "play" : "pause"
            name: view.paused ? qsTr("Abspielen") : qsTr("Pause")
            onTapped: if (view.engine) view.engine.playOrPause()
        }
        MiniButton {
            objectName: "pipReturn"
            icon: "openInFull"
            name: qsTr("Wieder groß")
            onTapped: if (view.pip) view.pip.exit()
        }
    }
}
