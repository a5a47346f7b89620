import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The episodes of the series that plays, by season: a row of season chips above a row of episode
// cards. A card plays its episode in the running list; the season shown follows the playing episode.
Item {
    id: panel

    readonly property alias model: episodes
    readonly property real rowHeight: Math.max(0, height - seasonRow.height)
    readonly property real cardHeight: Math.max(60, Math.min(220, rowHeight - 16))
    readonly property real pictureHeight: cardHeight - 34
    readonly property real pictureWidth: pictureHeight * 16 / 9

    EpisodesPanelModel {
        id: episodes
        playback: ServiceScope.services.playback
    }

    ListView {
        id: seasonRow
        objectName: "seasonRow"
        width: parent.width
        height: 44
        orientation: ListView.Horizontal
        leftMargin: 12
        rightMargin: 12
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: episodes.seasons
        delegate: TvFocusable {
            id: chip
            required property var modelData
            readonly property bool shown: modelData === episodes.season
            objectName: "seasonChip-" + modelData
            y: (seasonRow.height - height) / 2
            width: chipText.implicitWidth + 24
            height: 32
            focusedScale: 1
            borderRadius: 12
            ringColor: Theme.text
            label: L10n.fill(qsTr("Staffel {n}"), { n: modelData })
            onActivated: episodes.showSeason(modelData)

            Rectangle {
                anchors.fill: parent
                radius: 20
                color: chip.shown ? Theme.text : chip.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken
                Text {
                    id: chipText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: chip.label
                    color: chip.shown ? Theme.background : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
        }
    }
    HorizontalWheelScroll {
        flickable: seasonRow
    }

    ListView {
        id: episodeRow
        objectName: "episodeRow"
        anchors.top: seasonRow.bottom
        width: parent.width
        height: panel.rowHeight
        orientation: ListView.Horizontal
        leftMargin: 12
        rightMargin: 12
        topMargin: Math.max(0, (height - panel.cardHeight) / 2)
        spacing: 10
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: episodes.episodes
        delegate: TvFocusable {
            id: card
            required property var modelData
            readonly property bool playing: modelData.index === episodes.current
            readonly property string fallback: L10n.fill(qsTr("Folge {n}"), { n: modelData.number })
            objectName: "episodeCard-" + modelData.index
            width: panel.pictureWidth
            height: panel.cardHeight
            focusedScale: 1
            borderRadius: 12
            ringColor: Theme.text
            label: fallback + ": " + modelData.title
            onActivated: episodes.play(modelData.index)

            MediaImage {
                id: picture
                width: parent.width
                height: panel.pictureHeight
                url: card.modelData.image
                name: card.fallback
                radius: 12
                fontSize: 13
            }
            Rectangle {
                anchors.fill: picture
                radius: 12
                color: "transparent"
                border.width: 2
                border.color: card.playing ? Theme.primary : Theme.white
                visible: card.playing || card.highlighted
            }
            Text {
                objectName: "episodeCaption"
                textFormat: Text.PlainText
                anchors.top: picture.bottom
                anchors.topMargin: 6
                width: parent.width
                text: "F" + card.modelData.number + " · " + card.modelData.title
                color: card.playing ? Theme.primary : Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: card.playing ? Font.Bold : Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        // Each season is shown from its first episode.
        Connections {
            target: episodes
            // (positionViewAtBeginning would hide the left margin)
            function onSeasonChanged() { episodeRow.contentX = episodeRow.originX - episodeRow.leftMargin }
        }
    }
    HorizontalWheelScroll {
        flickable: episodeRow
    }
}
