import QtQuick
import Koru42.Theme
import Koru42.Controls
import Koru42.Focus
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// What the provider tells about the film that plays: its facts, the cast, the director and the plot.
Item {
    id: panel

    property real itemId: 0
    readonly property alias model: film

    FilmPanelModel {
        id: film
        catalog: ServiceScope.services.catalog
        onDemand: ServiceScope.services.onDemand
        itemId: panel.itemId
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 12
            y: 12
            width: flick.width - 24

            Text {
                objectName: "filmName"
                textFormat: Text.PlainText
                width: parent.width
                text: film.name
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
            Text {
                objectName: "filmFacts"
                textFormat: Text.PlainText
                visible: text !== ""
                topPadding: 4
                width: parent.width
                text: film.facts
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Item {
                visible: film.loading
                width: parent.width
                height: 16 + 24
                Spinner {
                    objectName: "filmSpinner"
                    y: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 24
                }
            }
            Column {
                objectName: "filmCast"
                visible: film.cast.length > 0
                width: parent.width
                topPadding: 12
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    text: qsTr("SCHAUSPIELER")
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 0.8
                }
                Item {
                    width: parent.width
                    height: 34
                    ListView {
                        id: castRow
                        objectName: "castRow"
                        anchors.fill: parent
                        orientation: ListView.Horizontal
                        spacing: 6
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: film.cast
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            objectName: "castChip"
                            width: castName.implicitWidth + 24
                            height: 34
                            radius: 20
                            color: Theme.surfaceSunken
                            Text {
                                id: castName
                                textFormat: Text.PlainText
                                anchors.centerIn: parent
                                text: chip.modelData
                                color: Theme.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                                font.weight: Font.Medium
                            }
                        }
                    }
                    HorizontalWheelScroll {
                        flickable: castRow
                    }
                }
            }
            Text {
                objectName: "filmDirector"
                textFormat: Text.PlainText
                visible: film.director !== ""
                topPadding: 12
                width: parent.width
                text: qsTr("Regie") + ": " + film.director
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "filmDescription"
                textFormat: Text.PlainText
                visible: text !== ""
                topPadding: 12
                width: parent.width
                text: film.description
                color: Theme.textSoft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                lineHeight: 1.3
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "filmNothingKnown"
                textFormat: Text.PlainText
                visible: film.nothingKnown
                topPadding: 12
                width: parent.width
                text: qsTr("Der Anbieter liefert zu diesem Film keine Details.")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
    }
}
