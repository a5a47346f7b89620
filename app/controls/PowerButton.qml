import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Ends the application after a confirmation; playback is stopped first.
TvFocusable {
    id: power

    property real size: 40

    // The user confirmed leaving the application.
    signal quitConfirmed()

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
        color: power.highlighted ? Theme.error : Theme.errorTint
    }
    Icon {
        anchors.centerIn: parent
        name: "power"
        size: 22
        color: power.highlighted ? Theme.white : Theme.error
    }

    ConfirmDialog {
        id: confirm
        title: qsTr("App beenden?")
        confirmText: qsTr("Beenden")
        onAnswered: (confirmed) => {
            if (confirmed)
                power.quitConfirmed()
            else
                power.forceActiveFocus()
        }
    }
}
