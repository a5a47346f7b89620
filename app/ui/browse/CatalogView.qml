import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// The content of the live, movies and series tabs: a row of category chips over one swipeable page
// per category (after the continue-watching page and the all-categories page). The page shown is
// remembered per kind. Activating an entry plays it; a series without its own stream opens its
// detail over the view instead, which keeps the pages (and their scroll positions) behind it.
Item {
    id: view

    // The MediaKind name: "live", "movie" or "series".
    property string kind: "live"

    readonly property var services: ServiceScope.services
    readonly property alias model: catalog
    readonly property alias pagesView: pages
    readonly property Item chipsView: chips.list
    property int currentPage: 0
    // The series whose detail is shown over the view, or null.
    property var openSeries: null

    function pageLabel(page) {
        if (page.list === PageSource.Continue)
            return qsTr("Weiterschauen")
        if (page.list === PageSource.All)
            return qsTr("Alle")
        return page.name
    }

    function _showCurrentPage() {
        pages.positionViewAtIndex(currentPage, ListView.Beginning)
        _revealChip(false)
    }

    // A chip or the category list: the neighbour slides in, a page further away is jumped to. A
    // closed chip asks for the PIN; after it the lists reload and open on that page.
    function selectPage(index) {
        if (index === currentPage || index < 0 || index >= pages.count)
            return
        if (catalog.pages[index].locked) {
            services.parentalPin.whenOpen(() => catalog.rememberPage(index))
            return
        }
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
        catalog.rememberPage(index)
        Qt.callLater(_revealChip, true)
    }

    // Brings the current chip into view, at 40 % of the row's width where the row allows.
    function _revealChip(animated) {
        chips.reveal(animated)
    }

    function openCategoryList() {
        if (!catalog.loaded)
            return
        const names = []
        for (const page of catalog.pages)
            names.push(pageLabel(page))
        categorySheet.names = names
        categorySheet.currentIndex = currentPage
        categorySheet.title = qsTr("KATEGORIEN") + " – " + _kindLabel().toUpperCase()
        categorySheet.open()
    }

    function _kindLabel() {
        if (kind === "live")
            return qsTr("Live-TV")
        return kind === "movie" ? qsTr("Filme") : qsTr("Serien")
    }

    // An entry of a page was activated.
    function openEntry(entry, index, source, list) {
        if (!entry)
            return
        if (kind === "series" && entry.streamUrl === "" && list !== PageSource.Continue) {
            openSeries = entry
            return
        }
        if (kind === "live")
            services.plays.play(entry, source.liveContext(index), view)
        else
            services.plays.play(entry, undefined, view)
    }

    CatalogModel {
        id: catalog
        settings: view.services.settings
        catalog: view.services.catalog
        userLists: view.services.userLists
        kind: view.kind
        onLoadedChanged: {
            view.currentPage = initialPage
            Qt.callLater(view._showCurrentPage)
        }
        // The first resume point of the kind: its page comes in front, the page shown stays.
        onContinueAdded: {
            view.currentPage += 1
            Qt.callLater(view._showCurrentPage)
        }
    }

    Component.onCompleted: services.back.add(view, () => {
        if (view.openSeries === null)
            return false
        view.openSeries = null
        return true
    })
    Component.onDestruction: services.back.removeOf(view)

    Item {
        id: browse
        anchors.fill: parent
        visible: view.openSeries === null
        enabled: visible

        Item {
            id: bar
            width: parent.width
            height: Theme.chipBarHeight

            PageSelector {
                id: chips
                listName: "chips"
                arrowsName: "chipArrows"
                pillName: "chip"
                width: parent.width - categoriesButton.width - 16
                height: parent.height
                pillY: 8
                endMargin: 24
                fadeEnd: true
                model: catalog.pages
                currentIndex: view.currentPage
                labelOf: (page) => view.pageLabel(page)
                iconOf: (page) => page.locked ? "lock" : ""
                onPageRequested: (index) => view.selectPage(index)
            }
            IconCircleButton {
                id: categoriesButton
                objectName: "categoriesButton"
                x: parent.width - width - 16
                anchors.verticalCenter: parent.verticalCenter
                icon: "bulletList"
                tooltip: qsTr("Alle Kategorien")
                onClicked: view.openCategoryList()
            }
        }

        ListView {
            id: pages
            objectName: "pages"
            y: bar.height
            width: parent.width
            height: parent.height - y
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            // Arrows at a grid's edge move the focus on; only chips and swipes change the page.
            keyNavigationEnabled: false
            // Pages are built when they come into view, so a catalog of hundreds of categories
            // costs only the pages seen.
            cacheBuffer: 0
            clip: true
            model: catalog.pages
            onMovementEnded: {
                const index = Math.round((contentX - originX) / width)
                if (index !== view.currentPage)
                    view._pageChanged(index)
            }
            onWidthChanged: if (catalog.loaded) positionViewAtIndex(view.currentPage, ListView.Beginning)

            NumberAnimation {
                id: slide
                target: pages
                property: "contentX"
                duration: Theme.pageSlideMs
                easing.type: Easing.OutCubic
            }

            delegate: FocusScope {
                id: page
                required property int index
                required property var modelData
                objectName: "page" + index
                width: pages.width
                height: pages.height
                // Only the current page takes the keyboard focus.
                enabled: index === view.currentPage
                readonly property alias items: itemsView
                readonly property alias pageSource: pageSource

                PageSource {
                    id: pageSource
                    store: view.services.store
                    userLists: view.services.userLists
                    kind: view.kind
                    list: page.modelData.list
                    categoryId: page.modelData.categoryId
                    sort: catalog.sort
                }
                ItemsView {
                    id: itemsView
                    anchors.fill: parent
                    source: pageSource.source
                    kind: view.kind
                    viewMode: view.services.settings.viewMode
                    watchedShares: pageSource.watchedShares
                    guide: view.services.guide
                    emptyText: page.modelData.locked ? "Gesperrt"
                               : page.modelData.list === PageSource.Continue ? "Nichts angefangen."
                                                                             : "Keine Einträge"
                    onOpen: (entry, index) => view.openEntry(entry, index, pageSource, page.modelData.list)
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: view.openSeries !== null
        sourceComponent: SeriesDetail {
            objectName: "seriesDetail"
            item: view.openSeries
            onBack: view.openSeries = null
        }
    }

    CategoryListSheet {
        id: categorySheet
        onChosen: (index) => view.selectPage(index)
    }
}
