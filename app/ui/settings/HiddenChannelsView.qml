import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Settings

// Which live channels the lists show, and their order: a page for all channels and one per live
// category, with a switch per channel, or (in order mode) the channels to drag or to give a
// position. Hiding is per channel, wherever it is done; the order of each page is its own. Changes
// are stored at once; the catalog screens rebuild when the screen is left after a change.
FocusScope {
    id: view

    // The settings screen closes the sub-screen.
    signal closeRequested()

    readonly property var services: ServiceScope.services
    property int currentPage: 0
    property bool orderMode: false
    readonly property bool changed: curationSession.changed
    readonly property alias count: listCount
    readonly property alias pagesView: pages
    readonly property alias pillsView: pills
    readonly property alias pageSlide: slide
    // Each page's filter and sort by category id, kept while a page far from the one shown is
    // released; it is built again with them.
    readonly property var keptLists: ({})

    function pageLabel(page) {
        return page.categoryId === 0 ? qsTr("Alle") : page.name
    }

    // A neighbour slides in; a page further away is jumped to without passing the ones between.
    function selectPage(index) {
        if (index === currentPage || index < 0 || index >= pages.count)
            return
        slide.stop()
        if (Math.abs(index - currentPage) === 1) {
            slide.to = pages.originX + index * pages.width
            slide.start()
        } else {
            pages.positionViewAtIndex(index, ListView.Beginning)
        }
        _pageChanged(index)
    }

    function _pageChanged(index) {
        currentPage = index
        Qt.callLater(_revealPill)
    }

    // Scrolls the button of the page shown to 40 % of the row's width, as far as the row allows.
    function _revealPill() {
        pillReveal.stop()
        const before = pills.contentX
        pills.positionViewAtIndex(currentPage, ListView.Contain)
        const pill = pills.itemAtIndex(currentPage)
        if (!pill) {
            pills.contentX = before
            return
        }
        // Read before scrolling back: moving the row may release the button.
        const centre = pill.x + pill.width / 2
        pills.contentX = before
        pillReveal.to = pillRange.clampX(centre - 0.4 * pills.width)
        pillReveal.start()
    }

    // The list page of a category button (for the owner and tests); null while it is not built.
    function page(index) {
        const item = pages.itemAtIndex(index)
        return item && item.channels ? item.channels.content : null
    }

    CurationSession {
        id: curationSession
        revision: view.services.revision
    }
    ListCount {
        id: listCount
    }
    ChannelPages {
        id: channelPages
        catalog: view.services.catalog
    }

    Component.onCompleted: {
        services.back.add(view, () => {
            if (view.orderMode) {
                view.orderMode = false
                header.focusModeButton()
            } else
                view.closeRequested()
            return true
        })
        Qt.callLater(header.focusBack)
    }
    Component.onDestruction: services.back.removeOf(view)

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    CurationHeader {
        id: header
        width: parent.width
        title: qsTr("Sender ausblenden")
        count: listCount
        orderMode: view.orderMode
        onBack: view.closeRequested()
        onOrderModeToggled: view.orderMode = !view.orderMode
    }

    Item {
        id: pillBar
        y: header.height
        width: parent.width
        height: 46

        ListView {
            id: pills
            objectName: "categoryButtons"
            anchors.fill: parent
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            spacing: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            model: channelPages.pages
            delegate: PillButton {
                required property int index
                required property var modelData
                objectName: "categoryButton" + index
                y: 3
                compact: true
                filled: true
                text: view.pageLabel(modelData)
                selected: index === view.currentPage
                onClicked: view.selectPage(index)
            }
            ScrollRange {
                id: pillRange
                flickable: pills
            }
            NumberAnimation {
                id: pillReveal
                target: pills
                property: "contentX"
                duration: Theme.chipRevealMs
                easing.type: Easing.OutCubic
            }
        }
        HorizontalWheelScroll {
            flickable: pills
        }
        HorizontalScrollArrows {
            objectName: "categoryArrows"
            visible: view.services.deviceKind === Device.Desktop
            flickable: pills
        }
    }

    ListView {
        id: pages
        objectName: "channelPages"
        y: pillBar.y + pillBar.height
        width: parent.width
        height: parent.height - y
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        // Dragging a row must not swipe the page.
        interactive: !view.orderMode
        keyNavigationEnabled: false
        // Pages are built when they come next to the one shown: a category's channels are read only
        // when it is a swipe away, and the neighbours stay built, so swiping back finds a page as it
        // was left. A jump leaves the pages between unbuilt.
        cacheBuffer: width / 2
        clip: true
        model: channelPages.pages
        onMovementEnded: {
            const index = Math.round((contentX - originX) / width)
            if (index !== view.currentPage)
                view._pageChanged(index)
        }
        onWidthChanged: if (count > 0) positionViewAtIndex(view.currentPage, ListView.Beginning)

        NumberAnimation {
            id: slide
            target: pages
            property: "contentX"
            duration: Theme.pageSlideMs
            easing.type: Easing.OutCubic
        }

        delegate: FocusScope {
            id: categoryPage
            required property int index
            required property var modelData
            readonly property bool shown: index === view.currentPage
            readonly property Item channels: loader.item
            objectName: "channelPage" + index
            width: pages.width
            height: pages.height
            // Only the page shown takes the focus.
            enabled: shown

            // A page stands for its category and the mode: a new mode builds it (and reads its
            // channels) anew.
            Loader {
                id: loader
                anchors.fill: parent
                focus: true
                sourceComponent: view.orderMode ? orderPage : switchPage
            }
            Component {
                id: switchPage
                ChannelsPage {
                    curation: view.services.curation
                    session: curationSession
                    count: listCount
                    keptLists: view.keptLists
                    categoryId: categoryPage.modelData.categoryId
                    shown: categoryPage.shown
                }
            }
            Component {
                id: orderPage
                ChannelsPage {
                    curation: view.services.curation
                    session: curationSession
                    count: listCount
                    keptLists: view.keptLists
                    categoryId: categoryPage.modelData.categoryId
                    orderMode: true
                    shown: categoryPage.shown
                }
            }
        }
    }
}
