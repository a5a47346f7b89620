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
CurationFrame {
    id: view

    title: qsTr("Sender ausblenden")

    property int currentPage: 0
    readonly property alias pagesView: pages
    readonly property Item pillsView: pills.list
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
        pills.reveal(true)
    }

    // The list page of a category button (for the owner and tests); null while it is not built.
    function page(index) {
        const item = pages.itemAtIndex(index)
        return item && item.channels ? item.channels.content : null
    }

    ChannelPages {
        id: channelPages
        catalog: view.services.catalog
    }

    PageSelector {
        id: pills
        listName: "categoryButtons"
        arrowsName: "categoryArrows"
        pillName: "categoryButton"
        width: parent.width
        height: 46
        compact: true
        pillY: 3
        showArrows: view.services.deviceKind === Device.Desktop
        model: channelPages.pages
        currentIndex: view.currentPage
        labelOf: (page) => view.pageLabel(page)
        onPageRequested: (index) => view.selectPage(index)
    }

    ListView {
        id: pages
        objectName: "channelPages"
        y: pills.y + pills.height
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
                    locks: view.services.locks
                    session: view.session
                    count: view.count
                    keptLists: view.keptLists
                    categoryId: categoryPage.modelData.categoryId
                    shown: categoryPage.shown
                }
            }
            Component {
                id: orderPage
                ChannelsPage {
                    curation: view.services.curation
                    locks: view.services.locks
                    session: view.session
                    count: view.count
                    keptLists: view.keptLists
                    categoryId: categoryPage.modelData.categoryId
                    orderMode: true
                    shown: categoryPage.shown
                }
            }
        }
    }
}
