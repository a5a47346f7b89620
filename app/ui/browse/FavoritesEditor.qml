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
            id: reorder
            list: rows
            pitch: editor.pitch
            count: editor.count
            onMoveRequested: (from, to) => editor.move(from, to)
        }

        // The list's keys make a row current; its position control takes the focus within it.
        delegate: FocusScope {
            id: row
            required property int index
            required property var item
            readonly property bool dragging: reorder.from === index

            objectName: "editorRow" + index
            width: rows.width - 2 * Theme.gridPadding

            function takeFocus() {
                place.forceActiveFocus()
            }
            // A row built or shifted into the moved entry's place after the move takes the focus.
            function claimMovedFocus() {
                if (index === editor.focusAfterMove && !dialog.visible)
                    Qt.callLater(editor.refocusMoved)
            }
            Component.onCompleted: claimMovedFocus()
            onIndexChanged: claimMovedFocus()
            height: Theme.editorRowHeight
            z: dragging ? 10 : 0

            Rectangle {
                id: body
                width: parent.width
                height: parent.height
                y: row.dragging ? reorder.offset : reorder.shiftOf(row.index)
                Behavior on y {
                    enabled: reorder.active && !row.dragging
                    NumberAnimation { duration: Theme.dragGapMs; easing.type: Easing.OutCubic }
                }
                radius: Theme.rowRadius
                color: Theme.surfaceSunken
                border.width: row.dragging ? 1 : 0
                border.color: Theme.primaryOutline
                opacity: row.dragging ? 0.92 : 1

                TvFocusable {
                    id: place
                    objectName: "place"
                    focus: true
                    width: Theme.editorRowHeight
                    height: Theme.editorRowHeight
                    borderRadius: 12
                    label: L10n.fill(qsTr("Position {n} ändern"), { n: row.index + 1 })
                    onActivated: editor.askPosition(row.index)
                    // Rounded on the left only.
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.rowRadius
                        color: place.highlighted ? Theme.surfaceFocused : Theme.surfaceRaised
                        Rectangle {
                            x: parent.width / 2
                            width: parent.width / 2
                            height: parent.height
                            color: parent.color
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: row.index + 1
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    x: place.width + 12
                    width: removeButton.x - x - 8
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
                    x: handle.x - width
                    anchors.verticalCenter: parent.verticalCenter
                    diameter: 36
                    icon: "close"
                    tooltip: qsTr("Entfernen")
                    onClicked: editor.pageSource.removeFavorite(row.index)
                }
                Item {
                    id: handle
                    objectName: "dragHandle"
                    x: parent.width - width
                    width: 48
                    height: Theme.editorRowHeight
                    Icon {
                        anchors.centerIn: parent
                        name: "dragHandle"
                        size: 20
                        color: Theme.textMuted
                    }
                    // The row follows the pointer from the press on; the drop reports the place.
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: pressed ? Qt.ClosedHandCursor : Qt.OpenHandCursor
                        preventStealing: true
                        onPressed: (mouse) => reorder.begin(row.index, mapToItem(rows, mouse.x, mouse.y).y)
                        onPositionChanged: (mouse) => reorder.follow(mapToItem(rows, mouse.x, mouse.y).y)
                        onReleased: reorder.end(true)
                        onCanceled: reorder.end(false)
                    }
                }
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
