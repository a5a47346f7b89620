import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Settings

// One page of a curation screen over its CurationList. Switch mode: the toolbar and the filtered,
// sorted rows, each with its switch. Order mode: every entry in its order, with its position (which
// asks for a new one) and a handle to drag it. Rows have fixed heights, so a page of thousands of
// channels builds only what is on screen.
FocusScope {
    id: page

    property CurationList list: null
    // Channels show their number in the list shown.
    property bool numbered: false
    // German; shown translated when there are no entries at all.
    property string emptyText: ""
    // A spinner while the entries load (else nothing).
    property bool showSpinner: false

    // The lock beside a row's switch was activated: the owner asks for the PIN and changes the lock.
    signal lockRequested(string key, bool locked)

    readonly property bool orderMode: list !== null && list.orderMode
    readonly property bool empty: list !== null && list.loaded && list.entryCount === 0
    readonly property Item rowsView: content.item ? content.item.rowsView : null
    readonly property alias positionDialog: dialog

    // The place a moved entry went to: its row takes the focus back once the dialog has closed (the
    // focused row is rebuilt by the move).
    property int focusAfterMove: -1
    function refocusMoved() {
        if (focusAfterMove < 0 || !rowsView || !page.orderMode)
            return
        rowsView.currentIndex = focusAfterMove
        const moved = rowsView.itemAtIndex(focusAfterMove)
        if (moved)
            moved.takeFocus()
    }
    Timer {
        id: forgetMove
        interval: 1500
        onTriggered: page.focusAfterMove = -1
    }

    function askPosition(row) {
        dialog.row = row
        dialog.ask(list.nameAt(row), row + 1, list.count)
    }

    Spinner {
        objectName: "loadingSpinner"
        anchors.centerIn: parent
        visible: page.showSpinner && page.list !== null && !page.list.loaded
    }

    Text {
        objectName: "emptyText"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 32
        visible: page.empty
        text: qsTr(page.emptyText)
        color: Theme.textSoft
        font.family: Theme.fontFamily
        font.pixelSize: Theme.emptyTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    Loader {
        id: content
        anchors.fill: parent
        focus: true
        active: page.list !== null && page.list.loaded && !page.empty
        sourceComponent: page.orderMode ? orderComponent : switchComponent
    }

    Component {
        id: switchComponent
        FocusScope {
            readonly property alias rowsView: rows
            readonly property alias toolbar: toolbar

            ListToolbar {
                id: toolbar
                objectName: "listToolbar"
                width: parent.width
                filter: page.list.filter
                sort: page.list.sort
                onFilterEdited: (text) => page.list.filter = text
                onSortRequested: (sort) => page.list.sort = sort
                onAllOff: page.list.setAllHidden(true)
                onAllOn: page.list.setAllHidden(false)
            }
            ListView {
                id: rows
                objectName: "switchRows"
                y: toolbar.height
                width: parent.width
                height: parent.height - y
                leftMargin: Theme.gridPadding
                rightMargin: Theme.gridPadding
                bottomMargin: 24
                clip: true
                focus: true
                keyNavigationEnabled: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.VerticalFlick
                cacheBuffer: 200
                reuseItems: true
                model: page.list
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                delegate: TvFocusable {
                    id: row
                    required property int index
                    required property string name
                    required property string key
                    required property bool hidden
                    required property bool isNew
                    required property bool locked

                    objectName: "switchRow" + index
                    // The lock stands to the right of the row, so Right reaches it and Left comes back.
                    width: rows.width - rows.leftMargin - rows.rightMargin - lock.width - 6
                    height: 37
                    showRing: false
                    borderRadius: Theme.rowRadius
                    label: name + " " + (hidden ? qsTr("ausgeblendet") : qsTr("sichtbar"))
                    onActivated: page.list.toggle(index)

                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.rowRadius
                        color: row.highlighted ? Theme.surfaceFocused : row.hovered ? Theme.surface : "transparent"
                    }
                    Row {
                        x: 12
                        width: toggle.x - x - 12
                        height: parent.height
                        Text {
                            objectName: "number"
                            textFormat: Text.PlainText
                            visible: page.numbered
                            width: Math.max(36, implicitWidth + 8)
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.index + 1
                            color: Theme.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: Math.min(implicitWidth, parent.width - x - (badge.visible ? badge.width : 0))
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.name
                            color: row.hidden ? Theme.textDim : Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        NewBadge {
                            id: badge
                            objectName: "newBadge"
                            visible: row.hidden && row.isNew
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    OnOffSwitch {
                        id: toggle
                        objectName: "switch"
                        x: parent.width - width - 10
                        anchors.verticalCenter: parent.verticalCenter
                        on: !row.hidden
                    }
                    TvFocusable {
                        id: lock
                        objectName: "lockSwitch"
                        x: row.width + 6
                        width: Theme.curationLockWidth
                        height: row.height
                        showRing: false
                        borderRadius: Theme.rowRadius
                        label: row.name + " " + (row.locked ? qsTr("gesperrt") : qsTr("nicht gesperrt"))
                        onActivated: page.lockRequested(row.key, !row.locked)

                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.rowRadius
                            color: lock.highlighted ? Theme.surfaceFocused : lock.hovered ? Theme.surface : "transparent"
                        }
                        Icon {
                            objectName: "lockIcon"
                            anchors.centerIn: parent
                            name: "lock"
                            size: Theme.curationLockIconSize
                            color: row.locked ? Theme.text : Theme.textDim
                            opacity: row.locked ? 1 : 0.5
                        }
                    }
                }
            }
        }
    }
    Component {
        id: orderComponent
        ListView {
            id: rows
            readonly property alias rowsView: rows
            readonly property alias reorder: drag
            objectName: "orderRows"
            leftMargin: Theme.gridPadding
            rightMargin: Theme.gridPadding
            topMargin: 8
            bottomMargin: 24
            spacing: 2
            clip: true
            focus: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            cacheBuffer: 200
            model: page.list
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            ReorderDrag {
                id: drag
                list: rows
                pitch: 34 + rows.spacing
                count: page.list.count
                onMoveRequested: (from, to) => page.list.move(from, to)
            }
            delegate: ReorderRow {
                id: row
                required property string name
                required property bool hidden
                required property bool isNew

                objectName: "orderRow" + index
                width: rows.width - rows.leftMargin - rows.rightMargin
                height: 34
                placeWidth: 52
                reorder: drag
                focusAfterMove: page.focusAfterMove
                asking: dialog.visible
                onPositionRequested: page.askPosition(index)
                onMovedFocusClaimed: Qt.callLater(page.refocusMoved)

                Row {
                    width: parent.width - 8
                    height: parent.height
                    Text {
                        textFormat: Text.PlainText
                        width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width : 0))
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.name
                        color: row.hidden ? Theme.textDim : Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    NewBadge {
                        id: badge
                        visible: row.hidden && row.isNew
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }
    }
    PositionDialog {
        id: dialog
        property int row: 0
        onChosen: (position) => {
            page.focusAfterMove = Math.max(0, Math.min(page.list.count - 1, position - 1))
            forgetMove.restart()
            page.list.move(row, position - 1)
        }
        onClosed: Qt.callLater(page.refocusMoved)
    }
}
