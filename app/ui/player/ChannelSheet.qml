import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The channels of the live list that plays, the playing one selected and third from the top.
// The list is the one the channel was started from, fixed while the sheet is open; rows whose
// page has not arrived are blank and do nothing.
PlayerSheet {
    id: sheet
    objectName: "channelSheet"

    property var services: ServiceScope.services

    bodyHeight: titleText.height + list.fullHeight
    // The playing channel's row takes the focus once placed (below).
    initialFocus: null

    ChannelChoices {
        id: choices
        playback: sheet.services.playback
        store: sheet.services.store
        userLists: sheet.services.userLists
    }
    // What runs now on the loaded rows, from the stored guide.
    CurrentProgrammes {
        id: programmes
        guide: sheet.services.guide
        source: choices.available ? choices.source : null
    }

    SheetTitle {
        id: titleText
        width: parent.width
        title: choices.favorites ? "SENDER – FAVORITEN" : "SENDER"
    }
    SheetList {
        id: list
        objectName: "channelList"
        y: titleText.height
        width: parent.width
        height: parent.height - y
        model: choices.available ? choices.source : null
        // Placed once, when the list's length is first known.
        property bool placed: false
        onCountChanged: Qt.callLater(place)
        function place() {
            if (placed || count <= 0 || height <= 0)
                return
            placed = true
            const current = Math.min(choices.currentIndex, count - 1)
            // Scrolled first, so that the current row is laid out where it belongs when it
            // becomes current and takes the focus.
            const end = contentHeight + topMargin + bottomMargin - height
            contentY = Math.max(0, Math.min((current - 2) * Theme.sheetRowPitch, end)) - topMargin
            forceLayout()
            currentIndex = current
            if (sheet.visible)
                focusCurrent()
        }
        delegate: SheetRow {
            required property int index
            required property var item
            objectName: "channelRow" + index
            width: list.rowWidth
            title: item ? item.name : ""
            leading: item ? choices.leading(index, item) : ""
            selected: index === choices.currentIndex
            readonly property var current: item ? (programmes.revision, programmes.programmeOf(item.id)) : ({})
            programme: current.title !== undefined ? current.title : ""
            programmeProgress: current.title !== undefined ? current.progress : -1
            autofocus: selected
            pressable: !!item
            onTapped: {
                if (choices.play(index))
                    sheet.close()
            }
        }
    }
    onOpened: {
        list.place()
        list.focusCurrent()
    }
}
