import QtQuick
import Koru42.Theme

// The pick list of a player sheet (channels, episodes, favourites): rows of SheetRow, a row pitch
// apart, moved through by the arrow keys, with room for the focus ring of the first row.
ListView {
    id: list

    // The height the whole list needs, margins included; the sheet sizes its body by it.
    readonly property real fullHeight: Math.max(0, count) * Theme.sheetRowPitch + topMargin + bottomMargin
    readonly property real rowWidth: width - leftMargin - rightMargin

    // Gives the focus to the current row, if it is built.
    function focusCurrent() {
        if (currentItem)
            currentItem.forceActiveFocus(Qt.OtherFocusReason)
    }

    clip: true
    topMargin: 4
    leftMargin: 16
    rightMargin: 16
    bottomMargin: 24
    spacing: Theme.sheetRowGap
    keyNavigationEnabled: true
    focus: true
    boundsBehavior: Flickable.StopAtBounds
    highlightMoveDuration: 0
}
