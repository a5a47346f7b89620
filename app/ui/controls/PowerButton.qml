import QtQuick
import Koru42

// Ends the application after a confirmation; playback is stopped first.
TvFocusable {
    id: power

    property real size: 40

    width: size
    height: size
    focusedScale: 1.08
    borderRadius: 20
    label: qsTr("App beenden")
    onActivated: confirm.open()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        border.width: 2
        border.color: Theme.error
        color: power.highlighted ? Theme.error : Qt.rgba(0.898, 0.282, 0.302, 0.14)
    }
    Icon {
        anchors.centerIn: parent
        name: "power"
        size: 22
        color: power.highlighted ? "#FFFFFF" : Theme.error
    }

    ConfirmDialog {
        id: confirm
        title: qsTr("App beenden?")
        confirmText: qsTr("Beenden")
        onAnswered: (confirmed) => {
            if (confirmed)
                ServiceScope.services.quit()
            else
                power.forceActiveFocus()
        }
    }
}
