import QtQuick
import QtQuick.Window
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// The entries of one list as large tiles, small tiles or text rows. Built for tens of thousands of
// entries: every tile and row has a size known up front, positions are built lazily as they scroll
// into view, and a position whose page has not arrived shows a loading box. It marks favourites,
// carries the star on every entry and reports activations; what they do is the owner's business.
FocusScope {
    id: view

    property ItemSource source: null
    property string kind: "live"
    property int viewMode: View.LargeTiles
    // List mode: number every row by its position.
    property bool numbered: false
    // German; shown translated when the source is empty.
    property string emptyText: ""
    // How far the user got in entries (0–1 by item key); their tiles show it as a bar.
    property var watchedShares: ({})
    // The stored programme guide: live rows in list form show what runs now under the name.
    property GuideStore guide: null
    readonly property alias programmes: programmes

    // An entry (a map as item sources give it) and its 0-based position.
    signal open(var entry, int index)

    readonly property var services: ServiceScope.services
    readonly property bool counted: source !== null && source.counted
    readonly property int count: counted ? source.count : -1
    readonly property Item contentView: layout.item
    // Follows the favourite keys; tiles read it to re-check their entry.
    property int favoriteRevision: 0
    // True while the grid moves faster than a row in 100 ms and a moment after: tiles then keep
    // their pictures from being asked for.
    property bool scrollingFast: false

    // ---- Geometry, all computed from the width ----
    readonly property bool live: kind === "live"
    readonly property bool large: viewMode === View.LargeTiles
    readonly property bool smallLive: viewMode === View.SmallTiles && live
    // Judged on the whole window, not on this view's width.
    readonly property bool landscape: Window.window ? Window.window.width > Window.window.height : true
    readonly property real textScale: 1
    readonly property real usableWidth: Math.max(0, width - 2 * Theme.gridPadding)
    readonly property real gap: smallLive || large ? 12 : 8
    readonly property real targetWidth: {
        if (landscape)
            return large ? (live ? 100 : 120) : 76
        return large ? (live ? 116 : 150) : 92
    }
    readonly property int minColumns: landscape ? (large ? 4 : 6) : (live ? 3 : (large ? 2 : 4))
    readonly property int columns: smallLive
                                   ? Math.max(1, Math.ceil(usableWidth / (150 + gap)))
                                   : Math.max(minColumns, Math.min(16, Math.floor((usableWidth + gap) / (targetWidth + gap))))
    readonly property real tileWidth: (usableWidth - (columns - 1) * gap) / columns
    readonly property real pictureHeight: smallLive ? 92 : (live ? tileWidth : 1.5 * tileWidth)
    readonly property real captionSize: large ? 12 : 10
    readonly property real rowHeight: smallLive ? 92 : pictureHeight + 5 + 1.3 * captionSize * textScale + 2
    // Live rows make room for the programme line while some channel has a guide; without one they
    // stay a single line.
    readonly property bool programmeLines: live && viewMode === View.List && programmes.available
    readonly property real listRowExtent: programmeLines ? 1.3 * (14 + 12) * textScale + 2 + 16 + 3
                                                         : 1.3 * 14 * textScale + 14 + 3

    function isFavorite(entry) {
        favoriteRevision
        return entry !== null && entry !== undefined && services !== null && services.favorites.contains(entry.itemKey)
    }
    function toggleFavorite(entry) {
        services.favorites.toggle(entry)
    }
    // List mode: the number a row shows, or "" for none.
    function rowNumber(entry, index) {
        if (numbered)
            return String(index + 1)
        if (!live)
            return ""
        return entry && entry.channelNumber !== null && entry.channelNumber !== undefined
                ? String(entry.channelNumber) : String(index + 1)
    }
    // Puts the keyboard focus on the position (for the owner and tests).
    function focusIndex(index) {
        if (!contentView)
            return
        if (viewMode !== View.List) {
            contentView.focusEntry(index)
            contentView.forceActiveFocus(Qt.OtherFocusReason)
            return
        }
        contentView.currentIndex = index
        contentView.positionViewAtIndex(index, GridView.Contain)
        contentView.forceActiveFocus(Qt.OtherFocusReason)
    }

    // One store call per loaded page of rows, not one per row.
    CurrentProgrammes {
        id: programmes
        guide: view.live && view.viewMode === View.List ? view.guide : null
        source: guide ? view.source : null
    }

    Connections {
        target: view.services ? view.services.favorites : null
        function onKeysChanged() { view.favoriteRevision++ }
    }

    clip: true

    Text {
        objectName: "emptyText"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 32
        visible: view.count === 0
        text: qsTr(view.emptyText)
        color: Theme.textSoft
        font.family: Theme.fontFamily
        font.pixelSize: Theme.emptyTextSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    Loader {
        id: layout
        anchors.fill: parent
        focus: true
        active: view.count > 0
        sourceComponent: view.viewMode === View.List ? listLayout : gridLayout
    }

    Component {
        id: gridLayout
        // The grid is a list of rows of tiles: the list reuses rows while scrolling, where this Qt's
        // grid view would build every cell anew. Keys move over the entries; at an edge of the grid
        // they are left to the spatial navigation, which hands the focus on.
        ListView {
            id: gridList
            objectName: "itemsGrid"
            // The tiles of a row are a gap apart; the list reaches past the padding by one gap (and a
            // hair), where the scroll bar sits.
            x: Theme.gridPadding
            width: view.usableWidth + view.gap + 0.5
            height: view.height
            topMargin: 4
            bottomMargin: 24
            spacing: view.gap
            model: GridRows {
                id: rows
                source: view.source
                columns: gridList.entriesPerRow
            }
            focus: true
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            // At rest, rows two screens ahead are built in idle moments; a fast scroll shrinks the
            // margin, and the rows built ahead go to the reuse pool, so the scroll's first frames
            // reuse rows instead of building them while the user waits.
            cacheBuffer: view.scrollingFast ? 400 : Math.max(400, 2 * height)
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            // The entry at the top, kept so that a new number of columns shows the same place.
            property int _topEntry: 0
            onEntriesPerRowChanged: {
                const top = _topEntry
                if (top > 0)
                    Qt.callLater(() => positionViewAtIndex(Math.floor(top / entriesPerRow), ListView.Beginning))
            }
            property real _lastY: 0
            property double _lastTime: 0
            onContentYChanged: {
                const topRow = indexAt(0, contentY + topMargin)
                if (topRow >= 0)
                    _topEntry = topRow * rows.columns
                const now = Date.now()
                const fast = Math.abs(contentY - _lastY) * 100 > view.rowHeight * Math.max(1, now - _lastTime)
                _lastY = contentY
                _lastTime = now
                if (fast) {
                    view.scrollingFast = true
                    settling.restart()
                }
            }
            Timer {
                id: settling
                interval: 150
                onTriggered: view.scrollingFast = false
            }

            // The position of the focused entry; its row is the list's current row.
            property int currentEntry: 0
            readonly property int entriesPerRow: view.columns

            function focusEntry(position) {
                if (view.count <= 0)
                    return
                position = Math.max(0, Math.min(view.count - 1, position))
                currentEntry = position
                const rowIndex = Math.floor(position / view.columns)
                currentIndex = rowIndex
                positionViewAtIndex(rowIndex, ListView.Contain)
                const row = itemAtIndex(rowIndex)
                if (row)
                    row.focusEntry(position)
            }

            Keys.onPressed: (event) => {
                const columns = view.columns
                const at = currentEntry
                const lastRow = Math.floor((view.count - 1) / columns)
                let to = -1
                if (event.key === Qt.Key_Left && at % columns > 0)
                    to = at - 1
                else if (event.key === Qt.Key_Right && at % columns < columns - 1 && at + 1 < view.count)
                    to = at + 1
                else if (event.key === Qt.Key_Up && at >= columns)
                    to = at - columns
                else if (event.key === Qt.Key_Down && Math.floor(at / columns) < lastRow)
                    to = Math.min(at + columns, view.count - 1)
                else if (event.key === Qt.Key_PageDown || event.key === Qt.Key_PageUp) {
                    // A page of rows, in the same column.
                    const rows = TvFocus.rowsPerPage(gridList, view.rowHeight + gridList.spacing)
                    const row = Math.floor(at / columns) + (event.key === Qt.Key_PageDown ? rows : -rows)
                    to = Math.min(view.count - 1, Math.min(lastRow, Math.max(0, row)) * columns + at % columns)
                } else if (event.key === Qt.Key_Home)
                    to = 0
                else if (event.key === Qt.Key_End)
                    to = view.count - 1
                if (to < 0)
                    return
                event.accepted = true
                focusEntry(to)
            }

            delegate: TileRow {
                itemsView: view
                list: gridList
                width: gridList.width
                height: view.rowHeight
            }
        }
    }

    Component {
        id: listLayout
        ListView {
            objectName: "itemsList"
            leftMargin: Theme.gridPadding
            rightMargin: Theme.gridPadding
            topMargin: 4
            bottomMargin: 24
            model: view.source
            focus: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            cacheBuffer: 400
            // Tiles scrolled out are kept and given the next entries instead of being built anew.
            reuseItems: true
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: TextRow {
                itemsView: view
                width: view.usableWidth
                height: view.listRowExtent
            }
        }
    }
}
