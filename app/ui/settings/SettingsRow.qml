import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// One row of the settings: a leading icon, a title on one line and an optional trailing icon;
// drawn lighter while it has the focus.
TvFocusable {
    id: row

    property string icon: ""
    property string title: ""
    property string trailingIcon: ""

    signal clicked()

    implicitWidth: 480
    implicitHeight: 56
    borderRadius: 12
    label: title
    onActivated: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.highlighted || row.hovered ? Theme.surfaceFocused : Theme.surface
    }
    Icon {
        id: lead
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        size: 22
        color: Theme.primary
    }
    Text {
        textFormat: Text.PlainText
        anchors.left: lead.right
        anchors.leftMargin: 14
        anchors.right: trail.visible ? trail.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Medium
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Icon {
        id: trail
        visible: row.trailingIcon !== ""
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: row.trailingIcon
        size: 20
        color: Theme.textMuted
    }
}
