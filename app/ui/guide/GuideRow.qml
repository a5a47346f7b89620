import QtQuick
import Koru42.Theme
import Koru42.Controls
import Koru42.Guide

// One channel of the grid: its name at the left and its programmes along the time. A channel without
// programmes shows one empty cell with its name.
Item {
    id: row

    required property int index
    required property var item
    required property string name
    property Item host: null

    readonly property var model: host ? host.model : null
    // The row's cell list; asked again when the entry arrives.
    readonly property var cells: model ? model.cellsFor(index, item) : null
    readonly property bool focusedRow: !!model && model.focusRow === index
    readonly property bool keyboardFocus: !!host && host.list.activeFocus
    readonly property bool narrow: !!host && host.narrow
    readonly property real channelWidth: host ? host.channelWidth : 0
    readonly property real stripWidth: host ? host.stripWidth : 0
    readonly property real secondWidth: host ? host.secondWidth : 0
    readonly property real viewStart: model ? model.viewStart : 0
    readonly property real now: model ? model.now : 0

    objectName: "guideRow" + index

    Rectangle {
        width: row.channelWidth - 2
        height: parent.height - 2
        color: row.focusedRow ? Theme.surfaceRaised : Theme.surface
        Text {
            x: 12
            width: parent.width - 20
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: row.name
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: row.narrow ? 12 : 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 2
            wrapMode: Text.Wrap
        }
    }

    Item {
        id: strip
        x: row.channelWidth
        width: row.stripWidth
        height: parent.height
        clip: true

        // Made only for a channel without programmes: most rows never need it.
        Loader {
            active: !!row.cells && row.cells.empty
            width: parent.width - 2
            height: parent.height - 2
            sourceComponent: Rectangle {
                objectName: "guideEmptyRow"
                radius: 4
                color: Theme.guideCellPast
                border.width: row.focusedRow && row.keyboardFocus ? 2 : 0
                border.color: Theme.primary
                Text {
                    x: 12
                    width: parent.width - 24
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: row.name
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
        }

        Repeater {
            model: row.cells
            Rectangle {
                id: cell
                required property real start
                required property real end
                required property string title
                required property bool archive
                required property bool reminder
                readonly property real startX: (start - row.viewStart) * row.secondWidth
                readonly property real endX: (end - row.viewStart) * row.secondWidth
                readonly property bool focused: row.focusedRow && row.model.focusStart === start
                readonly property bool past: end <= row.now
                objectName: focused ? "guideFocusedCell" : "guideCell"
                visible: endX > 0 && startX < strip.width
                x: startX
                width: Math.max(2, endX - startX - 2)
                height: row.height - 2
                radius: 4
                color: focused ? Theme.surfaceFocused
                               : past ? Theme.guideCellPast
                               : start <= row.now ? Theme.guideCellRunning : Theme.guideCell
                border.width: focused ? 2 : 0
                border.color: Theme.primary

                // The marks are made only where they show: icons are costly to make.
                Loader {
                    id: marks
                    x: Math.max(0, -cell.startX) + 8
                    anchors.verticalCenter: parent.verticalCenter
                    active: (cell.archive || cell.reminder) && cell.visible
                    sourceComponent: Row {
                        spacing: 4
                        Icon {
                            objectName: "archiveMark"
                            visible: cell.archive
                            name: "replay"
                            size: 14
                            color: Theme.textMuted
                        }
                        Icon {
                            objectName: "reminderMark"
                            visible: cell.reminder
                            name: "bell"
                            size: 14
                            color: Theme.primary
                        }
                    }
                }
                Text {
                    x: Math.max(0, -cell.startX) + 8 + (marks.item ? marks.item.width + 4 : 0)
                    width: Math.max(0, Math.min(cell.endX, strip.width) - Math.max(cell.startX, 0) - 16
                                       - (marks.item ? marks.item.width + 4 : 0))
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: cell.title
                    color: cell.past && !cell.focused ? Theme.textMuted : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: row.narrow ? 12 : 13
                    elide: Text.ElideRight
                }
            }
        }
    }
}
