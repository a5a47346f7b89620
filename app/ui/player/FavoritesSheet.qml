import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The favourites of one kind (every kind when `kind` is empty), following the store while open.
// A row plays its entry after the sheet has closed; a live favourite plays within the favourites,
// so that zapping walks them.
PlayerSheet {
    id: sheet
    objectName: "favoritesSheet"

    property var services: ServiceScope.services
    property string kind: ""
    // The screen on whose behalf entries are played.
    property var screen: null
    readonly property int _count: choices.source.count

    bodyHeight: titleText.height + (_count < 0 ? 80 : _count === 0 ? emptyText.implicitHeight
                                                                   : _count * Theme.sheetRowPitch + list.topMargin + list.bottomMargin)
    initialFocus: list

    FavoriteChoices {
        id: choices
        userLists: sheet.services.userLists
        kind: sheet.kind
    }

    function kindLabel(kind) {
        if (kind === "live")
            return qsTr("Live-TV")
        return kind === "movie" ? qsTr("Filme") : qsTr("Serien")
    }

    function _play(index, item) {
        const live = item.kind === "live" ? choices.liveContext(index) : null
        const plays = sheet.services.plays
        const screen = sheet.screen
        sheet.close()
        plays.play(item, live, screen)
    }

    SheetTitle {
        id: titleText
        width: parent.width
        title: "FAVORITEN"
        text: sheet.kind === "" ? qsTr("FAVORITEN")
                                : qsTr("FAVORITEN") + " – " + sheet.kindLabel(sheet.kind).toUpperCase()
    }
    Text {
        id: emptyText
        objectName: "favoritesEmpty"
        textFormat: Text.PlainText
        visible: sheet._count === 0
        y: titleText.height
        width: parent.width
        padding: 24
        text: qsTr("Noch keine Favoriten. Titel lange drücken → „Zu Favoriten“.")
        color: Theme.textSoft
        font.family: Theme.fontFamily
        font.pixelSize: Theme.emptyTextSize
        wrapMode: Text.Wrap
    }
    SheetList {
        id: list
        objectName: "favoritesList"
        y: titleText.height
        width: parent.width
        height: parent.height - y
        model: choices.source
        // The first row takes the focus when the first answer arrives after the sheet opened.
        onCountChanged: if (count > 0 && sheet.opened) Qt.callLater(focusFirst)
        function focusFirst() {
            if (count > 0)
                focusCurrent()
        }
        delegate: SheetRow {
            required property int index
            required property var item
            objectName: "favoriteRow" + index
            width: list.rowWidth
            title: item ? item.name : ""
            autofocus: index === 0
            pressable: !!item
            onTapped: sheet._play(index, item)
        }
    }
    onOpened: list.focusFirst()
}
