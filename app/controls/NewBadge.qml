import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The small "NEU" label beside entries that appeared with the last import.
Item {
    implicitWidth: 6 + box.width
    implicitHeight: box.height

    Rectangle {
        id: box
        x: 6
        width: caption.implicitWidth + 10
        height: caption.implicitHeight + 2
        radius: 4
        color: Theme.primary

        Text {
            id: caption
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: qsTr("NEU")
            color: Theme.black
            font.family: Theme.fontFamily
            font.pixelSize: 9
            font.weight: Font.ExtraBold
        }
    }
}
