import QtQuick
import Koru42.Theme
import Koru42.Controls
import Koru42.L10n

// Stand-in until the hidden-channels screen arrives: a back button and the title.
Rectangle {
    id: view
    signal closeRequested()
    color: Theme.background

    Row {
        x: 16
        y: 16
        spacing: 12
        IconCircleButton {
            objectName: "hiddenChannelsBack"
            icon: "arrowBack"
            tooltip: qsTr("Zurück")
            onClicked: view.closeRequested()
            Component.onCompleted: forceActiveFocus()
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Sender ausblenden")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.bold: true
        }
    }
}
