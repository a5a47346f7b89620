import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// Reorders and removes the favourites of one kind: each row has its place (activating it asks for a
// new one), the name, a remove button and a handle to drag the row to another place. A move shows
// at once; the store's next list replaces it.
FocusScope {
    id: editor

    property PageSource pageSource: null
    readonly property ItemSource source: pageSource ? pageSource.source : null
    readonly property int count: source !== null && source.counted ? source.count : 0
    readonly property alias list: rows
    readonly property real pitch: Theme.editorRowHeight + Theme.sheetRowGap
    readonly property alias positionDialog: dialog

    // Moves the entry at `from` to the 0-based place `to` (clamped by the source).
    function move(from, to) {
        pageSource.moveFavorite(from, to)
    }

    // The place a moved entry went to: its row takes the focus back once the list shows the new
    // order and the dialog has closed (the focused row is rebuilt by the move).
    property int focusAfterMove: -1
    function refocusMoved() {
        if (focusAfterMove < 0)
            return
        rows.currentIndex = focusAfterMove
        const moved = rows.itemAtIndex(focusAfterMove)
        if (moved)
            moved.takeFocus()
    }
    Timer {
        id: forgetMove
        interval: 1500
        onTriggered: editor.focusAfterMove = -1
    }

    function askPosition(index) {
        const entry = source.get(index)
        if (!entry)
            return
        dialog.index = index
        dialog.ask(entry.name, index + 1, count)
    }

    Text {
        objectName: "emptyText"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 32
        visible: editor.source !== null && editor.source.counted && editor.count === 0
        text: qsTr("Keine Favoriten zum Bearbeiten.")
        color: Theme.textSoft
        font.family: Theme.fontFamily
        font.pixelSize: Theme.emptyTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    ListView {
        id: rows
        objectName: "editorList"
        anchors.fill: parent
        visible: editor.count > 0
        leftMargin: Theme.gridPadding
        rightMargin: Theme.gridPadding
        topMargin: 4
        bottomMargin: 24
        spacing: Theme.sheetRowGap
        clip: true
        focus: true
        keyNavigationEnabled: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        model: editor.source
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        ReorderDrag {
            id: drag
            list: rows
            pitch: editor.pitch
            count: editor.count
            onMoveRequested: (from, to) => editor.move(from, to)
        }

        // The list's keys make a row current; its position control takes the focus within it.
        delegate: ReorderRow {
            id: row
            required property var item

            objectName: "editorRow" + index
            width: rows.width - 2 * Theme.gridPadding
            height: Theme.editorRowHeight
            reorder: drag
            placeRadius: 12
            numberSize: 15
            handleWidth: 48
            handleIconSize: 20
            focusAfterMove: editor.focusAfterMove
            asking: dialog.visible
            onPositionRequested: editor.askPosition(index)
            onMovedFocusClaimed: Qt.callLater(editor.refocusMoved)

            Text {
                textFormat: Text.PlainText
                width: removeButton.x - 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.item ? row.item.name : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            IconCircleButton {
                id: removeButton
                objectName: "removeButton"
                x: parent.width - width
                anchors.verticalCenter: parent.verticalCenter
                diameter: 36
                icon: "close"
                tooltip: qsTr("Entfernen")
                onClicked: editor.pageSource.removeFavorite(row.index)
            }
        }
    }

    PositionDialog {
        id: dialog
        property int index: 0
        onChosen: (position) => {
            editor.focusAfterMove = Math.max(0, Math.min(editor.count - 1, position - 1))
            forgetMove.restart()
            editor.move(index, position - 1)
        }
        onClosed: Qt.callLater(editor.refocusMoved)
    }
}
