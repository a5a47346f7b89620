import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// One row of the pick lists (player sheets, episode lists): an optional leading text such as a
// number, the title, and an optional trailing text such as a duration. The selected row is light.
// `active: false` makes the row inert. Lists place rows Theme.listRowExtent apart.
TvFocusable {
    id: row

    property string title: ""
    property string leading: ""
    property string trailing: ""
    property bool selected: false
    property bool active: true

    signal tapped()

    readonly property color _sideColor: selected ? Theme.textOnPrimary : Theme.textMuted

    pressable: active
    borderRadius: Theme.focusRingRadius
    ringColor: Theme.text
    label: title
    implicitHeight: Theme.listRowHeight
    onActivated: tapped()

    Rectangle {
        anchors.fill: parent
        radius: Theme.listRowRadius
        color: row.selected ? Theme.text : row.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 0

        Text {
            id: leadingText
            visible: row.leading !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(36, implicitWidth) + 8
            text: row.leading
            color: row._sideColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
            maximumLineCount: 1
        }
        Text {
            id: titleText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (leadingText.visible ? leadingText.width : 0)
                   - (trailingText.visible ? trailingText.width : 0)
            text: row.title
            color: row.selected ? Theme.textOnPrimary : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: row.selected ? Font.Bold : Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: trailingText
            visible: row.trailing !== ""
            anchors.verticalCenter: parent.verticalCenter
            width: implicitWidth + 8
            horizontalAlignment: Text.AlignRight
            text: row.trailing
            color: row._sideColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
            maximumLineCount: 1
        }
    }
}
