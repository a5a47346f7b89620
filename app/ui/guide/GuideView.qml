import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse
import Koru42.Guide

// The programme guide as a full-screen page (Main.openPage): the playing channel and the focused
// programme at the top, the chips of the live categories (favourites first) with the jump to now and
// the day, and the grid of the chosen chip's channels against time. OK on a programme that runs plays
// its channel; on a past one in the archive it plays it from its start (catch-up); on a future one it
// sets or clears a reminder.
FocusScope {
    id: page
    objectName: "guideView"

    // The player whose one video surface is borrowed for the top while the page shows; null: none.
    property Item playerSlot: null
    // Opened from a channel: its entry (a map as item sources give them); that channel is focused.
    property var channel: null

    signal finished(var result)
    // A past programme of `item` was asked for from the provider's archive (it plays).
    signal catchupRequested(var item, real startUtc, real stopUtc)

    readonly property var services: ServiceScope.services
    readonly property alias grid: gridModel
    property var _pages: []
    property int currentChip: 0
    // Set once the chips and the chip to show are known: the rows' list is made once, for that chip
    // (a list made before would cost a count of all channels, and the chips would wait behind it).
    property bool _chipChosen: false
    readonly property var currentPage: currentChip < _pages.length ? _pages[currentChip] : null

    function close() {
        finished(null)
    }

    function act() {
        const result = gridModel.activate()
        if (result === "reminderSet")
            hints.show(qsTr("Erinnerung gesetzt"), 1600)
        else if (result === "reminderCleared")
            hints.show(qsTr("Erinnerung entfernt"), 1600)
        else if (result === "noArchive")
            hints.show(qsTr("Nicht im Archiv des Anbieters"), 1600)
    }

    // The focused programme is the one asked for: its texts go with it (the description only once read).
    function playCatchup(item, startUtc, stopUtc) {
        const focused = gridModel.focused
        const same = focused.start === startUtc
        services.plays.playCatchup(item, startUtc, stopUtc, same ? focused.title : "",
                                   same && focused.description ? focused.description : "", page)
        catchupRequested(item, startUtc, stopUtc)
    }

    function selectChip(index) {
        if (index < 0 || index >= _pages.length || index === currentChip)
            return
        // A closed chip asks for the PIN and then opens; the chips reload without its lock.
        if (_pages[index].locked) {
            services.parentalPin.whenOpen(() => {
                catalog.rememberPage(index - 1)
                page.currentChip = index
            })
            return
        }
        currentChip = index
        if (_pages[index].list !== PageSource.Favorites)
            catalog.rememberPage(index - 1)
    }

    function openDays() {
        const names = []
        for (const day of gridModel.days)
            names.push(day.label)
        daySheet.names = names
        daySheet.currentIndex = Math.max(0, gridModel.dayIndex)
        daySheet.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    CatalogModel {
        id: catalog
        settings: page.services.settings
        catalog: page.services.catalog
        userLists: page.services.userLists
        kind: "live"
        onLoadedChanged: {
            page._pages = [{list: PageSource.Favorites, categoryId: 0, name: ""}].concat(pages)
            let chip = initialPage + 1
            if (page.channel) {
                // The channel's own category, else all channels.
                chip = 1
                for (let i = 2; i < page._pages.length; ++i) {
                    if (page._pages[i].categoryId === page.channel.categoryId)
                        chip = i
                }
            }
            page.currentChip = chip
            page._chipChosen = true
            Qt.callLater(() => chips.reveal(false))
        }
    }
    PageSource {
        id: rows
        store: page._chipChosen ? page.services.store : null
        userLists: page.services.userLists
        kind: "live"
        list: page.currentPage ? page.currentPage.list : PageSource.All
        categoryId: page.currentPage ? page.currentPage.categoryId : 0
        sort: catalog.sort
    }
    GuideGridModel {
        id: gridModel
        guide: page.services.guide
        catalog: page.services.catalog
        source: rows.source
        onPlayRequested: (row) => page.services.plays.play(rows.source.get(row), rows.liveContext(row), page)
        onCatchupRequested: (item, startUtc, stopUtc) => page.playCatchup(item, startUtc, stopUtc)
    }
    // Opened from a channel: once its list is there, the focus goes to it.
    Connections {
        target: rows
        enabled: page.channel !== null
        function onSourceChanged() {
            if (page.channel && page.currentPage && page.currentPage.list !== PageSource.Favorites)
                gridModel.focusEntry(page.channel.itemKey,
                                     page.currentPage.list === PageSource.Category ? page.currentPage.categoryId : -1,
                                     catalog.sort)
        }
    }

    // The one video surface, while something plays and neither full screen nor the small window has it.
    readonly property bool _showsVideo: {
        const window = page.Window.window
        return page.playerSlot !== null && page.visible && page.services.playback.kind !== ""
               && !!window && window.fullscreenSlot === null && !window.pipShown
    }
    on_ShowsVideoChanged: _placeVideo()
    function _placeVideo() {
        if (!playerSlot)
            return
        if (_showsVideo)
            playerSlot.lendSurface(details.surfaceArea)
        else
            playerSlot.takeSurfaceBackFrom(details.surfaceArea)
    }
    Component.onCompleted: {
        _placeVideo()
        gridView.takeFocus()
    }
    Component.onDestruction: if (playerSlot) playerSlot.takeSurfaceBackFrom(details.surfaceArea)

    readonly property bool portrait: height > width
    readonly property bool narrow: width < 800

    GuideDetails {
        id: details
        width: parent.width
        // Portrait: as high as the picture at its widest (GuideDetails), so no band stays empty.
        height: page.portrait ? Math.min(width * 0.45 * 9 / 16, parent.height * 0.3) + 24
                              : Math.min(parent.height * 0.34, 340)
        focused: gridModel.focused
        now: gridModel.now
        narrow: page.narrow
    }

    Item {
        id: bar
        y: details.height
        width: parent.width
        height: Theme.chipBarHeight

        IconCircleButton {
            id: backButton
            objectName: "guideBack"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrowBack"
            tooltip: qsTr("Zurück")
            onClicked: page.close()
        }
        PageSelector {
            id: chips
            listName: "guideChips"
            arrowsName: "guideChipArrows"
            pillName: "guideChip"
            x: backButton.x + backButton.width + 8
            width: nowButton.x - x - 8
            height: parent.height
            pillY: 8
            endMargin: 16
            fadeEnd: true
            compact: page.narrow
            model: page._pages
            currentIndex: page.currentChip
            labelOf: (entry) => entry.list === PageSource.Favorites ? qsTr("Favoriten")
                                : entry.list === PageSource.All ? qsTr("Alle") : entry.name
            iconOf: (entry) => entry.locked ? "lock" : ""
            onPageRequested: (index) => page.selectChip(index)
        }
        PillButton {
            id: nowButton
            objectName: "guideNow"
            x: dayButton.x - width - 8
            anchors.verticalCenter: parent.verticalCenter
            icon: "clock"
            text: page.narrow ? "" : qsTr("Jetzt")
            compact: page.narrow
            onClicked: {
                gridModel.jumpToNow()
                gridView.takeFocus()
            }
        }
        PillButton {
            id: dayButton
            objectName: "guideDay"
            x: parent.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            compact: page.narrow
            text: gridModel.dayIndex >= 0 && gridModel.dayIndex < gridModel.days.length
                  ? gridModel.days[gridModel.dayIndex].label : qsTr("Tag")
            onClicked: page.openDays()
        }
    }

    GuideGrid {
        id: gridView
        y: bar.y + bar.height
        width: parent.width
        height: parent.height - y
        model: gridModel
        source: rows.source
        narrow: page.narrow
        onActivated: page.act()
        onNowRequested: gridModel.jumpToNow()
    }

    CategoryListSheet {
        id: daySheet
        title: qsTr("TAG")
        onChosen: (index) => {
            gridModel.selectDay(index)
            gridView.takeFocus()
        }
    }

    HintStrip {
        id: hints
        objectName: "guideHints"
        z: 10
    }
}
