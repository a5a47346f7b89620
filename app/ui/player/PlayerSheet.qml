import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// The bottom sheet the player's pick lists open in: a drag handle over the sheet's own content,
// as tall as that content wants (`bodyHeight`) up to three quarters of the window. Tapping outside,
// dragging it down or the back intent closes it. The content goes inside as children and fills
// the space below the handle.
AppPopup {
    id: sheet

    // The height the content wants; the sheet shows as much of it as fits.
    property real bodyHeight: 0
    default property alias body: bodyArea.data
    // The item that takes the focus once the sheet is open.
    property Item initialFocus: null

    readonly property real _handleHeight: 20
    // How far a drag on the handle has pulled the sheet down.
    property real _pulled: 0

    x: (parent.width - width) / 2
    y: parent.height - height + _pulled
    width: Math.min(parent.width, 600)
    height: Math.min(_handleHeight + bodyHeight, 0.75 * parent.height)
    padding: 0
    topPadding: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
        NumberAnimation { property: "_pulled"; from: 48; to: 0; duration: 160; easing.type: Easing.OutCubic }
    }

    onOpened: {
        if (initialFocus)
            initialFocus.forceActiveFocus(Qt.OtherFocusReason)
    }

    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square corners at the bottom edge of the window.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: Theme.surface
        }
    }

    contentItem: Item {
        Item {
            id: handle
            objectName: "sheetHandle"
            width: parent.width
            height: sheet._handleHeight
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.track
            }
            // Pulled down far enough, the sheet closes; otherwise it springs back.
            DragHandler {
                target: null
                xAxis.enabled: false
                onTranslationChanged: if (active) sheet._pulled = Math.max(0, translation.y)
                onActiveChanged: {
                    if (active)
                        return
                    if (translation.y > 40)
                        sheet.close()
                    else
                        sheet._pulled = 0
                }
            }
        }
        Item {
            id: bodyArea
            y: handle.height
            width: parent.width
            height: parent.height - y
            clip: true
        }
    }
}
