import QtQuick
import Koru42.Theme
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The programmes of the channel that plays: the one on now with its progress and description, then
// the coming ones. Refreshed while the channel plays.
Item {
    id: panel

    property real itemId: 0
    property int refreshInterval: 60000
    readonly property alias model: guide

    GuidePanelModel {
        id: guide
        catalog: ServiceScope.services.catalog
        onDemand: ServiceScope.services.onDemand
        guide: ServiceScope.services.guide
        itemId: panel.itemId
        refreshInterval: panel.refreshInterval
    }

    Spinner {
        objectName: "guideSpinner"
        anchors.centerIn: parent
        size: 28
        visible: guide.loading
    }

    InfoHint {
        objectName: "guideEmpty"
        anchors.fill: parent
        visible: !guide.loading && guide.entries.length === 0
        text: qsTr("Für diesen Sender liefert der Anbieter kein Programm.")
    }

    ListView {
        id: list
        objectName: "guideList"
        anchors.fill: parent
        visible: guide.entries.length > 0
        topMargin: 12
        bottomMargin: 12
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: guide.entries
        // The whole guide, with this channel focused.
        header: Item {
            width: list.width
            height: openGuide.height + 8
            PillButton {
                id: openGuide
                objectName: "openGuideButton"
                x: 12
                compact: true
                icon: "guide"
                text: qsTr("Programmführer")
                onClicked: {
                    const window = panel.Window.window
                    if (window && typeof window.openGuide === "function")
                        window.openGuide(ServiceScope.services.playback.currentItem)
                }
            }
        }
        delegate: Rectangle {
            id: card
            required property int index
            required property var modelData
            readonly property bool onNow: modelData.now
            objectName: "guideCard-" + index
            x: 12
            width: list.width - 24
            height: cardColumn.implicitHeight + 16
            radius: 8
            color: onNow ? Theme.surfaceFocused : Theme.surfaceSunken

            Column {
                id: cardColumn
                x: 12
                y: 8
                width: parent.width - 24
                spacing: 4

                Row {
                    spacing: 8
                    Text {
                        id: slotText
                        objectName: "guideSlot"
                        textFormat: Text.PlainText
                        text: card.modelData.slot
                        color: card.onNow ? Theme.primary : Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                    Text {
                        objectName: "guideNow"
                        textFormat: Text.PlainText
                        visible: card.onNow
                        anchors.baseline: slotText.baseline
                        text: qsTr("JETZT")
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.weight: Font.ExtraBold
                    }
                }
                Text {
                    objectName: "guideTitle"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: card.modelData.title
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: card.onNow ? Font.Bold : Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Rectangle {
                    objectName: "guideProgress"
                    visible: card.onNow
                    width: parent.width
                    height: 3
                    radius: 2
                    color: Theme.surfaceRaised
                    Rectangle {
                        width: parent.width * Math.max(0, Math.min(1, card.modelData.progress))
                        height: parent.height
                        radius: 2
                        color: Theme.primary
                    }
                }
                Text {
                    objectName: "guideDescription"
                    textFormat: Text.PlainText
                    visible: card.onNow && text !== ""
                    width: parent.width
                    text: card.modelData.description
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                    maximumLineCount: 3
                }
            }
        }
    }
}
