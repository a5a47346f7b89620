import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Guide

// The grid itself: the time scale with half-hour marks over the rows of channels, a line at now. The
// rows are a list over the item source (names show at once); their programmes come from the model as
// they are read. Keys: arrows move the focus programme by programme, Page Up/Down by a screen, Home
// (or N) jumps to now, OK acts. The pointer: the wheel scrolls the channels, Shift+wheel or a
// horizontal wheel the time, a drag pans both, a click focuses, a double click acts.
FocusScope {
    id: grid

    property var model: null
    property var source: null
    property bool narrow: false

    signal activated()
    signal nowRequested()

    readonly property real channelWidth: narrow ? Math.min(Theme.guideChannelWidth, Math.round(width * 0.3))
                                                : Theme.guideChannelWidth
    readonly property real stripWidth: width - channelWidth
    readonly property real secondWidth: (narrow ? Theme.guideHourWidth * 0.6 : Theme.guideHourWidth) / 3600
    readonly property real rowHeight: Theme.guideRowHeight
    readonly property alias list: rowsView

    function takeFocus() {
        rowsView.forceActiveFocus(Qt.OtherFocusReason)
    }
    function xOf(time) {
        return (time - model.viewStart) * secondWidth
    }
    function _keepFocusedRowInView() {
        if (model && model.focusRow >= 0 && rowsView.count > 0)
            rowsView.positionViewAtIndex(model.focusRow, ListView.Contain)
    }
    function _scrollRows(dy) {
        const top = Math.max(0, rowsView.contentHeight - rowsView.height)
        rowsView.contentY = Math.max(0, Math.min(top, rowsView.contentY + dy))
    }
    function _scrollTime(seconds) {
        model.viewStart = Math.round(model.viewStart + seconds)
    }

    Binding { target: grid.model; property: "viewSeconds"; value: Math.max(1800, Math.round(grid.stripWidth / grid.secondWidth)) }
    Binding { target: grid.model; property: "visibleRows"; value: Math.max(1, Math.ceil(rowsView.height / grid.rowHeight)) }
    Binding { target: grid.model; property: "firstRow"; value: Math.max(0, Math.floor(rowsView.contentY / grid.rowHeight)) }
    Connections {
        target: grid.model
        function onFocusChanged() { grid._keepFocusedRowInView() }
    }

    // The time scale.
    Item {
        id: timeScale
        x: grid.channelWidth
        width: grid.stripWidth
        height: Theme.guideScaleHeight
        clip: true
        Repeater {
            model: Math.ceil(grid.model.viewSeconds / 1800) + 2
            Item {
                required property int index
                readonly property real time: Math.floor(grid.model.viewStart / 1800) * 1800 + index * 1800
                x: grid.xOf(time)
                height: timeScale.height
                Rectangle {
                    width: 1
                    height: 8
                    y: parent.height - height
                    color: Theme.outline
                }
                Text {
                    x: 5
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: {
                        const d = new Date(parent.time * 1000)
                        return ("0" + d.getHours()).slice(-2) + ":" + ("0" + d.getMinutes()).slice(-2)
                    }
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
    }
    Rectangle {
        y: timeScale.height - 1
        width: parent.width
        height: 1
        color: Theme.outline
    }

    ListView {
        id: rowsView
        objectName: "guideRows"
        y: timeScale.height
        width: parent.width
        height: parent.height - y
        clip: true
        focus: true
        interactive: false
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
        // Rows are made as they come into view: rows kept ahead would follow every move of the time too.
        cacheBuffer: 0
        model: grid.source
        onCountChanged: Qt.callLater(grid._keepFocusedRowInView)
        delegate: GuideRow {
            width: rowsView.width
            height: grid.rowHeight
            host: grid
        }

        Keys.onPressed: (event) => {
            if (!grid.model)
                return
            switch (event.key) {
            case Qt.Key_Left:
                event.accepted = grid.model.moveFocus(-1, 0)
                break
            case Qt.Key_Right:
                event.accepted = grid.model.moveFocus(1, 0)
                break
            case Qt.Key_Up:
                event.accepted = grid.model.moveFocus(0, -1)
                break
            case Qt.Key_Down:
                event.accepted = grid.model.moveFocus(0, 1)
                break
            case Qt.Key_PageUp:
                grid.model.pageRows(-1)
                event.accepted = true
                break
            case Qt.Key_PageDown:
                grid.model.pageRows(1)
                event.accepted = true
                break
            case Qt.Key_Home:
            case Qt.Key_N:
                grid.nowRequested()
                event.accepted = true
                break
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Select:
                if (!event.isAutoRepeat)
                    grid.activated()
                event.accepted = true
                break
            }
        }
    }

    // The line at now, over the rows and the scale.
    Rectangle {
        objectName: "guideNowLine"
        readonly property real at: grid.channelWidth + grid.xOf(grid.model.now)
        visible: at >= grid.channelWidth && at <= grid.width
        x: at - 1
        width: 2
        height: grid.height
        color: Theme.guideNowLine
    }

    MouseArea {
        id: pointer
        objectName: "guidePointer"
        anchors.fill: rowsView
        acceptedButtons: Qt.LeftButton
        property point pressedAt
        property real startContentY: 0
        property real startView: 0
        property bool dragging: false

        function rowAt(y) {
            return rowsView.indexAt(10, y + rowsView.contentY)
        }
        function timeAt(x) {
            return grid.model.viewStart + Math.max(0, x - grid.channelWidth) / grid.secondWidth
        }
        onPressed: (mouse) => {
            pressedAt = Qt.point(mouse.x, mouse.y)
            startContentY = rowsView.contentY
            startView = grid.model.viewStart
            dragging = false
            grid.takeFocus()
        }
        onPositionChanged: (mouse) => {
            const dx = mouse.x - pressedAt.x
            const dy = mouse.y - pressedAt.y
            if (!dragging && Math.abs(dx) + Math.abs(dy) < 10)
                return
            dragging = true
            grid.model.viewStart = Math.round(startView - dx / grid.secondWidth)
            const top = Math.max(0, rowsView.contentHeight - rowsView.height)
            rowsView.contentY = Math.max(0, Math.min(top, startContentY - dy))
        }
        onClicked: (mouse) => {
            if (dragging)
                return
            const row = rowAt(mouse.y)
            if (row >= 0)
                grid.model.focusAt(row, Math.round(timeAt(mouse.x)))
        }
        onDoubleClicked: (mouse) => {
            const row = rowAt(mouse.y)
            if (row < 0)
                return
            grid.model.focusAt(row, Math.round(timeAt(mouse.x)))
            grid.activated()
        }
        onWheel: (wheel) => {
            const horizontal = wheel.angleDelta.x !== 0 ? wheel.angleDelta.x
                             : (wheel.modifiers & Qt.ShiftModifier) ? wheel.angleDelta.y : 0
            if (horizontal !== 0)
                grid._scrollTime(-horizontal / 120 * 900)
            else
                grid._scrollRows(-wheel.angleDelta.y / 120 * grid.rowHeight)
            wheel.accepted = true
        }
    }
}
