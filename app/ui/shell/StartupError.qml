import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player
import Koru42.Update
import Koru42.Settings
import QtQuick.Window
import Koru42.Shell

// Shown instead of the interface when the program cannot start, for example because the
// database file is damaged. The file is left untouched so nothing is lost.
Window {
    id: errorWindow
    property string message

    title: "KORU42"
    width: 640
    height: 240
    color: Theme.background
    visible: true

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            textFormat: Text.PlainText
            text: "KORU42 kann nicht starten"
            color: Theme.error
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: errorWindow.message
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        Rectangle {
            id: quitButton
            width: quitLabel.implicitWidth + 40
            height: 40
            radius: 20
            color: quitArea.pressed ? Qt.darker(Theme.primary, 1.2) : Theme.primary
            focus: true
            Accessible.role: Accessible.Button
            Accessible.name: quitLabel.text
            Keys.onReturnPressed: errorWindow.close()
            Keys.onEnterPressed: errorWindow.close()
            Keys.onSpacePressed: errorWindow.close()

            Text {
                id: quitLabel
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: qsTr("Beenden")
                color: Theme.textOnPrimary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.bold: true
            }
            MouseArea {
                id: quitArea
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: errorWindow.close()
            }
        }
    }
}
