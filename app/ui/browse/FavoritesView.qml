import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// The content of the favourites tab: one page per kind (live, films, series) in the user's own
// order, numbered, following the store. The header's edit-order button turns the pages into the
// editor, which reorders and removes; leaving the tab ends editing.
Item {
    id: view

    readonly property var services: ServiceScope.services
    readonly property bool editing: services.favorites.editing
    readonly property var kinds: ["live", "movie", "series"]
    readonly property alias pagesView: pages
    property int currentPage: services.favorites.lastPage
    // The series whose detail is shown over the view, or null.
    property var openSeries: null

    function kindLabel(kind) {
        if (kind === "live")
            return qsTr("Live-TV")
        return kind === "movie" ? qsTr("Filme") : qsTr("Serien")
    }

    // The pills slide to the page, also across two pages.
    function selectPage(index) {
        if (index === currentPage || index < 0 || index >= kinds.length)
            return
        slide.stop()
        slide.to = pages.originX + index * pages.width
        slide.start()
        _pageChanged(index)
    }

    function _pageChanged(index) {
        currentPage = index
        services.favorites.lastPage = index
    }

    function openEntry(entry, index, source) {
        if (!entry)
            return
        if (entry.kind === "series" && entry.streamUrl === "") {
            openSeries = entry
            return
        }
        if (entry.kind === "live")
            services.plays.play(entry, source.liveContext(index), view)
        else
            services.plays.play(entry, undefined, view)
    }

    Component.onCompleted: {
        services.back.add(view, () => {
            if (view.openSeries === null)
                return false
            view.openSeries = null
            return true
        })
    }
    Component.onDestruction: {
        services.back.removeOf(view)
        // The editor never survives leaving the tab.
        services.favorites.editing = false
    }

    Item {
        id: browse
        anchors.fill: parent
        visible: view.openSeries === null
        enabled: visible

        Row {
            id: bar
            x: 16
            y: 8
            height: Theme.chipBarHeight - 16
            spacing: 6
            Repeater {
                model: view.kinds
                PillButton {
                    required property int index
                    required property string modelData
                    objectName: "kindPill" + index
                    text: view.kindLabel(modelData)
                    filled: true
                    selected: index === view.currentPage
                    onClicked: view.selectPage(index)
                }
            }
        }

        ListView {
            id: pages
            objectName: "favoritePages"
            y: Theme.chipBarHeight
            width: parent.width
            height: parent.height - y
            orientation: ListView.Horizontal
            snapMode: ListView.SnapOneItem
            boundsBehavior: Flickable.StopAtBounds
            // While editing, only the pills change the page; arrows never do.
            interactive: !view.editing
            keyNavigationEnabled: false
            cacheBuffer: 0
            clip: true
            model: view.kinds
            onMovementEnded: {
                const index = Math.round((contentX - originX) / width)
                if (index !== view.currentPage)
                    view._pageChanged(index)
            }
            // The current page is placed by position, not by item: the pages beside it may not be
            // built yet.
            function placeCurrent() {
                slide.stop()
                contentX = originX + view.currentPage * width
            }
            onWidthChanged: placeCurrent()
            onCountChanged: placeCurrent()
            Component.onCompleted: placeCurrent()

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
                required property string modelData
                objectName: "favoritePage" + index
                width: pages.width
                height: pages.height
                // Only the current page takes the keyboard focus.
                enabled: index === view.currentPage
                readonly property alias pageSource: pageSource
                readonly property alias content: content

                PageSource {
                    id: pageSource
                    store: view.services.store
                    userLists: view.services.userLists
                    kind: page.modelData
                    list: PageSource.Favorites
                }

                // A new editing flag or view mode builds the page afresh.
                Loader {
                    id: content
                    anchors.fill: parent
                    focus: true
                    sourceComponent: view.editing ? editorComponent : itemsComponent
                }
                Component {
                    id: itemsComponent
                    ItemsView {
                        objectName: "favoriteItems"
                        source: pageSource.source
                        kind: page.modelData
                        viewMode: view.services.settings.viewMode
                        numbered: true
                        guide: view.services.guide
                        emptyText: L10n.fill(qsTr("Noch keine {kind}-Favoriten."), { kind: view.kindLabel(page.modelData) })
                                   + "\n" + qsTr("Stern auf einem Titel anklicken.")
                        onOpen: (entry, index) => view.openEntry(entry, index, pageSource)
                    }
                }
                Component {
                    id: editorComponent
                    FavoritesEditor {
                        objectName: "favoritesEditor"
                        pageSource: page.pageSource
                    }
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
}
