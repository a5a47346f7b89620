import QtQuick
import Koru42.Theme
import Koru42.L10n
import Koru42.Services

// The past programme that plays from the channel's archive: the channel, when it ran, its title and
// description. Follows the playback, so the next programme of the archive shows here when it starts.
Item {
    id: panel

    property real itemId: 0
    readonly property var programme: ServiceScope.services.playback.programme
    readonly property bool known: programme.title !== undefined

    Rectangle {
        x: 12
        y: 12
        width: panel.width - 24
        height: Math.min(panel.height - 24, column.implicitHeight + 16)
        radius: Theme.rowRadius
        color: Theme.surfaceFocused
        visible: panel.known
        clip: true

        Column {
            id: column
            x: 12
            y: 8
            width: parent.width - 24
            spacing: 4

            Row {
                spacing: 8
                Text {
                    id: slotText
                    objectName: "catchupSlot"
                    textFormat: Text.PlainText
                    text: panel.known ? Qt.formatDate(panel.programme.start, "dd.MM.yyyy") + "  "
                                        + Qt.formatTime(panel.programme.start, "HH:mm") + "\u2013"
                                        + Qt.formatTime(panel.programme.stop, "HH:mm") : ""
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    objectName: "catchupMark"
                    textFormat: Text.PlainText
                    anchors.baseline: slotText.baseline
                    text: qsTr("AUS DEM ARCHIV")
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.weight: Font.ExtraBold
                }
            }
            Text {
                objectName: "catchupTitle"
                textFormat: Text.PlainText
                width: parent.width
                text: panel.known ? panel.programme.title : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "catchupChannel"
                textFormat: Text.PlainText
                width: parent.width
                text: panel.known ? panel.programme.channel : ""
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "catchupDescription"
                textFormat: Text.PlainText
                visible: text !== ""
                width: parent.width
                text: panel.known ? panel.programme.description : ""
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 4
            }
        }
    }
}
