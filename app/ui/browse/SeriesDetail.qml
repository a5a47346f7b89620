import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// The seasons and episodes of one series, shown by catalog, favourites and search in place of their
// content. `item` is the series' entry as item sources give it. The episodes are asked of the
// provider each time the detail opens. While an episode of this series plays, its row is marked and
// another episode is a jump within the running list. The back key closes the detail first.
Item {
    id: detail
    property var item: null
    // The owner hides the detail.
    signal back()

    readonly property var services: ServiceScope.services
    readonly property alias detailModel: series

    SeriesDetailModel {
        id: series
        playback: detail.services.playback
        catalog: detail.services.catalog
        userLists: detail.services.userLists
        plays: detail.services.plays
        item: detail.item ? detail.item : ({})
    }

    Component.onCompleted: {
        services.back.add(detail, function () {
            detail.back()
            return true
        })
        // The keyboard starts on the back button; the first episode takes over once the list is there.
        Qt.callLater(backButton.forceActiveFocus)
    }
    Component.onDestruction: services.back.removeOf(detail)

    Connections {
        target: series
        function onStatusChanged() {
            if (series.status === "ready")
                Qt.callLater(detail._focusFirstEpisode)
        }
    }
    function _focusFirstEpisode() {
        if (!backButton.activeFocus)
            return
        const first = episodeList.itemAtIndex(0)
        if (first)
            first.row.forceActiveFocus()
    }

    Item {
        id: bar
        width: parent.width
        height: 56

        IconCircleButton {
            id: backButton
            objectName: "seriesBack"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            diameter: 40
            icon: "arrowBack"
            tooltip: qsTr("Zurück")
            onClicked: detail.back()
        }
        Text {
            objectName: "seriesName"
            textFormat: Text.PlainText
            anchors.left: backButton.right
            anchors.leftMargin: 12
            anchors.right: lockButton.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: detail.item ? detail.item.name : ""
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        // The parental lock of the series (a change asks for the PIN).
        IconCircleButton {
            id: lockButton
            objectName: "seriesLock"
            readonly property string itemKey: detail.item && detail.item.itemKey ? detail.item.itemKey : ""
            readonly property bool locked: itemKey !== "" && detail.services.locks.lockedEntriesRevision >= 0
                                           && detail.services.locks.entryLocked(itemKey)
            x: parent.width - width - 16
            anchors.verticalCenter: parent.verticalCenter
            diameter: 40
            icon: "lock"
            opacity: locked ? 1 : 0.55
            tooltip: locked ? qsTr("Sperre aufheben") : qsTr("Sperren")
            visible: itemKey !== ""
            onClicked: detail.services.locks.setEntryLocked(itemKey, !locked)
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        Spinner {
            objectName: "seriesSpinner"
            anchors.centerIn: parent
            visible: series.status === "loading"
        }

        Text {
            objectName: "seriesError"
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 24
            visible: series.status === "failed"
            text: series.errorText
            color: Theme.textSoft
            font.family: Theme.fontFamily
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }

        ListView {
            id: seasonList
            objectName: "seasonChips"
            visible: series.status === "ready" && series.seasons.length > 1
            width: parent.width
            height: visible ? 56 : 0
            orientation: ListView.Horizontal
            leftMargin: 16
            rightMargin: 16
            topMargin: 8
            bottomMargin: 8
            spacing: 6
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: series.seasons
            delegate: PillButton {
                required property var modelData
                objectName: "season-" + modelData
                height: 40
                filled: true
                text: L10n.fill(qsTr("Staffel {n}"), { n: modelData })
                selected: modelData === series.season
                onClicked: series.selectSeason(modelData)
            }
        }
        HorizontalWheelScroll {
            flickable: seasonList
        }

        ListView {
            id: episodeList
            objectName: "episodeList"
            visible: series.status === "ready"
            anchors.top: seasonList.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            topMargin: 4
            bottomMargin: 24
            spacing: Theme.sheetRowGap
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: series.episodes
            delegate: Item {
                id: episodeItem
                required property int index
                required property var modelData
                readonly property alias row: sheetRow
                width: episodeList.width
                height: (Theme.sheetRowPitch - Theme.sheetRowGap)

                SheetRow {
                    id: sheetRow
                    objectName: "episode-" + episodeItem.modelData.index
                    x: 16
                    width: parent.width - 32
                    height: parent.height
                    title: episodeItem.modelData.title
                    leading: episodeItem.modelData.leading
                    trailing: episodeItem.modelData.trailing
                    selected: episodeItem.modelData.index === series.current
                    autofocus: episodeItem.index === 0
                    onTapped: series.playEpisode(episodeItem.modelData.index)
                    onActiveFocusChanged: if (activeFocus) episodeList.currentIndex = episodeItem.index
                }
            }
        }
    }
}
