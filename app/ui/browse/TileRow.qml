import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.Browse

// One row of the items grid: the tiles of up to `columns` entries side by side. The grid's list
// reuses rows while scrolling; a reused row takes its new entries into the tiles it has.
FocusScope {
    id: row

    required property int index
    required property int first
    required property var entries
    property Item itemsView: null
    // The list of rows, which keeps the focused entry in `currentEntry`.
    property Item list: null

    function tileAt(column) {
        return tiles.itemAt(column)
    }
    // Gives the focus to the tile of `position`, when it is in this row.
    function focusEntry(position) {
        const tile = tileAt(position - first)
        if (tile && tile.visible)
            tile.forceActiveFocus(Qt.OtherFocusReason)
    }

    // The list hands its current row the focus; the tile of the current entry takes it.
    onActiveFocusChanged: if (activeFocus && list) focusEntry(list.currentEntry)

    Repeater {
        id: tiles
        model: row.itemsView.columns
        delegate: ImageTile {
            required property int index
            x: index * (row.itemsView.tileWidth + row.itemsView.gap)
            width: row.itemsView.tileWidth
            height: row.itemsView.rowHeight
            visible: index < row.entries.length
            position: row.first + index
            item: index < row.entries.length ? row.entries[index] : null
            itemsView: row.itemsView
            onActiveFocusChanged: if (activeFocus && row.list) row.list.currentEntry = position
        }
    }
}
