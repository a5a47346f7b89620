import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Settings

// Which categories of each kind the catalog shows, and in which order: one page per kind, with a
// switch per category, or (in order mode) the categories to drag or to give a position. Changes
// are stored at once; the catalog screens rebuild when the screen is left after a change.
CurationFrame {
    id: view

    title: qsTr("Kategorien ausblenden")

    readonly property var kinds: ["live", "movie", "series"]
    property int currentPage: 0
    readonly property alias pagesView: pages

    function kindLabel(kind) {
        if (kind === "live")
            return qsTr("Live-TV")
        return kind === "movie" ? qsTr("Filme") : qsTr("Serien")
    }

    function selectPage(index) {
        if (index === currentPage || index < 0 || index >= kinds.length)
            return
        slide.stop()
        slide.to = pages.originX + index * pages.width
        slide.start()
        currentPage = index
    }

    // The page of a kind (for the owner and tests).
    function page(index) {
        const item = pages.itemAtIndex(index)
        return item ? item.content : null
    }

    Row {
        id: kindRow
        x: 16
        height: 48
        spacing: 6
        Repeater {
            model: view.kinds
            PillButton {
                required property int index
                required property string modelData
                objectName: "kindButton" + index
                y: 4
                compact: true
                filled: true
                text: view.kindLabel(modelData)
                selected: index === view.currentPage
                onClicked: view.selectPage(index)
            }
        }
    }

    ListView {
        id: pages
        objectName: "kindPages"
        y: kindRow.y + kindRow.height
        width: parent.width
        height: parent.height - y
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        // Dragging a row must not swipe the page.
        interactive: !view.orderMode
        keyNavigationEnabled: false
        // The three pages stay built, so each keeps its filter and sort while the user swipes.
        cacheBuffer: Math.max(1, width * 3)
        clip: true
        model: view.kinds
        onMovementEnded: {
            const index = Math.round((contentX - originX) / width)
            if (index !== view.currentPage)
                view.currentPage = index
        }
        function placeCurrent() {
            slide.stop()
            contentX = originX + view.currentPage * width
        }
        onWidthChanged: placeCurrent()

        NumberAnimation {
            id: slide
            target: pages
            property: "contentX"
            duration: Theme.pageSlideMs
            easing.type: Easing.OutCubic
        }

        delegate: FocusScope {
            id: kindPage
            required property int index
            required property string modelData
            readonly property bool shown: index === view.currentPage
            readonly property alias content: content
            objectName: "kindPage" + index
            width: pages.width
            height: pages.height
            // Only the page shown takes the focus.
            enabled: shown

            function report() {
                if (shown && kindList.loaded)
                    view.count.report(kindList.visibleCount, kindList.count)
            }
            onShownChanged: report()

            CurationList {
                id: kindList
                catalog: view.services.catalog
                curation: view.services.curation
                entries: CurationList.Categories
                kind: kindPage.modelData
                orderMode: view.orderMode
                onAboutToChange: view.session.markChanged()
                onRowsChanged: kindPage.report()
                onLoadedChanged: kindPage.report()
            }
            CurationPage {
                id: content
                anchors.fill: parent
                focus: true
                list: kindList
                emptyText: "Keine Kategorien vorhanden."
                onLockRequested: (key, locked) => view.services.locks.setCategoryLocked(kindPage.modelData, key, locked)
            }
        }
    }
}
