import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Player

// The episodes of the series that plays, one season at a time; with several seasons a row of
// season pills picks the one shown. The playing episode is selected.
PlayerSheet {
    id: sheet
    objectName: "episodesSheet"

    property var playback: null

    bodyHeight: choices.available ? titleText.height + seasonRow.height + list.fullHeight : 0
    initialFocus: list

    EpisodeChoices {
        id: choices
        playback: sheet.playback
    }

    SheetTitle {
        id: titleText
        visible: choices.available
        width: parent.width
        // The series' name is no German text: it shows as it is.
        title: ""
        text: choices.seriesName
    }
    ListView {
        id: seasonRow
        objectName: "seasonPills"
        visible: choices.seasons.length > 1
        y: titleText.height
        width: parent.width
        height: visible ? 56 : 0
        orientation: ListView.Horizontal
        leftMargin: 16
        rightMargin: 16
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: choices.seasons
        delegate: Item {
            required property var modelData
            width: pill.width
            height: 56
            PillButton {
                id: pill
                objectName: "season-" + parent.modelData
                anchors.verticalCenter: parent.verticalCenter
                filled: true
                text: L10n.fill(qsTr("Staffel {n}"), { n: parent.modelData })
                selected: parent.modelData === choices.season
                onClicked: choices.selectSeason(parent.modelData)
            }
        }
    }
    SheetList {
        id: list
        objectName: "episodeList"
        y: seasonRow.y + seasonRow.height
        width: parent.width
        height: parent.height - y
        model: choices.episodes
        delegate: SheetRow {
            required property int index
            required property var modelData
            objectName: "episodeRow" + index
            width: list.rowWidth
            title: modelData.title
            leading: modelData.leading
            trailing: modelData.trailing
            selected: modelData.index === choices.current
            autofocus: selected
            onTapped: {
                choices.play(modelData.index)
                sheet.close()
            }
        }
        function placeCurrent() {
            for (let i = 0; i < choices.episodes.length; ++i) {
                if (choices.episodes[i].index === choices.current) {
                    currentIndex = i
                    positionViewAtIndex(i, ListView.Contain)
                    return
                }
            }
        }
    }
    onAboutToShow: list.placeCurrent()
    onOpened: list.focusCurrent()
}
