import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Player

// The audio and subtitle tracks of what plays. It follows the engine: a track list that arrives or
// a selection that changes while it is open shows at once. Choosing a track closes it.
PlayerSheet {
    id: sheet
    objectName: "tracksSheet"

    property var playback: null

    bodyHeight: content.implicitHeight
    initialFocus: audioRows.selectedRow || audioRows.firstRow || offRow

    TrackChoices {
        id: choices
        playback: sheet.playback
    }

    Flickable {
        anchors.fill: parent
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            width: parent.width
            bottomPadding: 24

            SheetTitle {
                width: parent.width
                title: "SPRACHE"
            }
            Text {
                objectName: "singleTrackText"
                textFormat: Text.PlainText
                visible: choices.audio.length === 0
                x: 16
                width: parent.width - 32
                bottomPadding: 4
                text: qsTr("Dieses Video hat nur eine Tonspur.")
                color: Theme.textSoft
                font.family: Theme.fontFamily
                font.pixelSize: Theme.emptyTextSize
                wrapMode: Text.Wrap
            }
            Repeater {
                id: audioRows
                model: choices.audio
                // The selected track's row takes the focus, else the first.
                property Item selectedRow: null
                property Item firstRow: null
                delegate: Item {
                    id: audioItem
                    required property var modelData
                    required property int index
                    width: content.width
                    height: Theme.sheetRowPitch
                    SheetRow {
                        id: audioRow
                        objectName: "audioRow" + audioItem.index
                        x: 16
                        width: parent.width - 32
                        title: audioItem.modelData.label
                        selected: audioItem.modelData.selected
                        autofocus: selected
                        onTapped: {
                            choices.chooseAudio(audioItem.modelData.id)
                            sheet.close()
                        }
                        onSelectedChanged: if (selected) audioRows.selectedRow = audioRow
                        Component.onCompleted: {
                            if (selected)
                                audioRows.selectedRow = audioRow
                            if (audioItem.index === 0)
                                audioRows.firstRow = audioRow
                        }
                    }
                }
            }
            Item {
                width: 1
                height: 12
            }
            SheetTitle {
                width: parent.width
                title: "UNTERTITEL"
            }
            Item {
                width: content.width
                height: Theme.sheetRowPitch
                SheetRow {
                    id: offRow
                    objectName: "subtitleOffRow"
                    x: 16
                    width: parent.width - 32
                    title: qsTr("Aus")
                    selected: choices.subtitlesOff
                    onTapped: {
                        choices.chooseSubtitle("no")
                        sheet.close()
                    }
                }
            }
            Repeater {
                model: choices.subtitles
                delegate: Item {
                    id: subtitleItem
                    required property var modelData
                    required property int index
                    width: content.width
                    height: Theme.sheetRowPitch
                    SheetRow {
                        objectName: "subtitleRow" + subtitleItem.index
                        x: 16
                        width: parent.width - 32
                        title: subtitleItem.modelData.label
                        selected: subtitleItem.modelData.selected
                        onTapped: {
                            choices.chooseSubtitle(subtitleItem.modelData.id)
                            sheet.close()
                        }
                    }
                }
            }
        }
    }
}
