import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n

// The place of a row in a list the user orders: its 1-based number on a raised cell, rounded on the
// left only (the row's name follows on the right). Activating it asks for a new place.
TvFocusable {
    id: cell

    // 1-based.
    property int number: 1
    property real fontSize: 13

    label: L10n.fill(qsTr("Position {n} ändern"), { n: number })

    Rectangle {
        anchors.fill: parent
        radius: Theme.rowRadius
        color: cell.highlighted ? Theme.surfaceFocused : Theme.surfaceRaised
        // Square on the right, where the name follows.
        Rectangle {
            x: parent.width / 2
            width: parent.width / 2
            height: parent.height
            color: parent.color
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: cell.number
        color: Theme.primary
        font.family: Theme.fontFamily
        font.pixelSize: cell.fontSize
        font.bold: true
    }
}
