import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Picks one category from a list in a bottom sheet: the title as given, one row per name, the
// current one selected and focused. `chosen(index)` when a row is activated; closing any other way
// chooses nothing.
AppPopup {
    id: sheet

    property string title: ""
    property var names: []
    property int currentIndex: 0

    signal chosen(int index)

    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 560)
    height: Math.min(implicitHeight, 0.8 * parent.height)
    padding: 0
    topPadding: 10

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

    function _choose(index) {
        close()
        chosen(index)
    }

    // The current row is made current before the sheet shows, so that it, not the first row,
    // gets the focus when the list takes it.
    onAboutToShow: {
        list.currentIndex = currentIndex
        list.positionViewAtIndex(currentIndex, ListView.Center)
    }
    onOpened: {
        list.forceActiveFocus(Qt.OtherFocusReason)
        if (list.currentItem)
            list.currentItem.forceActiveFocus(Qt.OtherFocusReason)
    }

    contentItem: Item {
        implicitHeight: list.y + list.contentHeight + list.bottomMargin

        // A downward drag on the handle closes the sheet, as it would on a touch screen.
        Item {
            id: handle
            width: parent.width
            height: 20
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.track
            }
            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > 40) sheet.close()
            }
        }
        Text {
            id: titleText
            textFormat: Text.PlainText
            y: handle.height
            width: parent.width
            leftPadding: 24
            rightPadding: 24
            bottomPadding: 8
            text: sheet.title
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ListView {
            id: list
            objectName: "categoryList"
            y: titleText.y + titleText.height
            width: parent.width
            height: parent.height - y
            clip: true
            leftMargin: 16
            rightMargin: 16
            bottomMargin: 16
            model: sheet.names
            keyNavigationEnabled: true
            focus: true
            boundsBehavior: Flickable.StopAtBounds
            spacing: Theme.sheetRowGap
            delegate: SheetRow {
                required property int index
                required property var modelData
                objectName: "categoryRow" + index
                width: ListView.view.width - 32
                title: modelData
                selected: index === sheet.currentIndex
                onTapped: sheet._choose(index)
            }
        }
    }
}
