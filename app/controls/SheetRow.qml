import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// One focusable row of a pick list in a sheet: an optional leading text (a number), the title with an
// optional programme line below it, and an optional trailing text; the selected row is drawn light.
// Rows sit 52 apart.
TvFocusable {
    id: row

    property string title: ""
    property string leading: ""
    property string trailing: ""
    property bool selected: false
    // What runs now on a channel, shown under the title with its progress (0–1; below 0 none).
    property string programme: ""
    property real programmeProgress: -1

    signal tapped()

    readonly property color _sideColor: selected ? Theme.textOnPrimary : Theme.textMuted

    height: Theme.sheetRowPitch - Theme.sheetRowGap
    pressable: true
    borderRadius: 12
    label: title
    onActivated: tapped()

    Rectangle {
        anchors.fill: parent
        radius: Theme.rowRadius
        color: row.selected ? Theme.text : row.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken
    }
    Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 0
        Text {
            textFormat: Text.PlainText
            visible: row.leading !== ""
            width: Math.max(36, implicitWidth) + 8
            anchors.verticalCenter: parent.verticalCenter
            text: row.leading
            color: row._sideColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Column {
            width: parent.width - x - (trailingText.visible ? trailingText.implicitWidth : 0)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.title
                color: row.selected ? Theme.textOnPrimary : Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: row.selected ? Font.Bold : Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            ProgrammeLine {
                objectName: "programme"
                visible: row.programme !== ""
                width: parent.width
                title: row.programme
                progress: row.programmeProgress
                fontSize: 11
                textColor: row._sideColor
                trackColor: row.selected ? Theme.textMuted : Theme.track
                fillColor: row.selected ? Theme.textOnPrimary : Theme.primary
            }
        }
        Text {
            id: trailingText
            textFormat: Text.PlainText
            visible: row.trailing !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: row.trailing
            color: row._sideColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
