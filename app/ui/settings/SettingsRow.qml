import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// One row of the settings: a leading icon, a title on one line, optional lines below it (a detail, and a
// problem drawn in the error colour) and an optional trailing icon; drawn lighter while it has the
// focus. Without lines below, the title sits in the middle of a row of 56.
TvFocusable {
    id: row

    property string icon: ""
    property string title: ""
    property string trailingIcon: ""
    property string detail: ""
    property string problem: ""

    signal clicked()

    implicitWidth: 480
    implicitHeight: Math.max(56, texts.implicitHeight + 20)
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
    Column {
        id: texts
        anchors.left: lead.right
        anchors.leftMargin: 14
        anchors.right: trail.visible ? trail.left : parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "rowDetail"
            textFormat: Text.PlainText
            visible: row.detail !== ""
            width: parent.width
            text: row.detail
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "rowProblem"
            textFormat: Text.PlainText
            visible: row.problem !== ""
            width: parent.width
            text: row.problem
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }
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
