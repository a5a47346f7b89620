import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.Services
import Koru42.Settings

// One page of the hidden-channels screen: the live channels of a category (or all of them), hidden
// ones included, in the page's own channel order. Made anew for each mode, so the channels are read
// again after ordering.
FocusScope {
    id: channelsPage

    property CurationStore curation: null
    // Locking a channel goes through the parental locks (the PIN first).
    property ParentalLocks locks: null
    property CurationSession session: null
    property ListCount count: null
    property real categoryId: 0
    property bool orderMode: false
    // Only the page shown reports its count.
    property bool shown: false
    // The screen's filter and sort of every page by category id (an object it owns): a page built
    // again starts with what the user chose before.
    property var keptLists: null
    readonly property alias list: channelList
    readonly property alias content: content

    function report() {
        if (shown && count && channelList.loaded)
            count.report(channelList.visibleCount, channelList.count)
    }
    onShownChanged: report()

    function keep() {
        if (keptLists)
            keptLists[categoryId] = {filter: channelList.filter, sort: channelList.sort}
    }
    Component.onCompleted: {
        const kept = keptLists ? keptLists[categoryId] : undefined
        if (kept) {
            channelList.filter = kept.filter
            channelList.sort = kept.sort
        }
    }

    CurationList {
        id: channelList
        curation: channelsPage.curation
        entries: CurationList.Channels
        categoryId: channelsPage.categoryId
        orderMode: channelsPage.orderMode
        onAboutToChange: if (channelsPage.session) channelsPage.session.markChanged()
        onRowsChanged: channelsPage.report()
        onLoadedChanged: channelsPage.report()
        onFilterChanged: channelsPage.keep()
        onSortChanged: channelsPage.keep()
    }
    CurationPage {
        id: content
        anchors.fill: parent
        focus: true
        list: channelList
        numbered: true
        showSpinner: true
        emptyText: "Keine Sender vorhanden."
        onLockRequested: (key, locked) => { if (channelsPage.locks) channelsPage.locks.setEntryLocked(key, locked) }
    }
}
