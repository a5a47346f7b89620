import QtQuick
import Koru42
import QtQuick.Window

// The application frame: the dark window, the back intent, the picture-in-picture switch above
// everything, and the shell as its home.
Window {
    id: appWindow

    readonly property var services: ServiceScope.services

    title: "KORU42"
    x: 10
    y: 10
    width: 1280
    height: 720
    color: Theme.background
    visible: true

    // Escape and the browser-back key mean "back" everywhere.
    function backIntent() {
        services.handleBack()
    }

    Shortcut {
        sequences: [StandardKey.Back, "Escape", "Back"]
        context: Qt.ApplicationShortcut
        onActivated: appWindow.backIntent()
    }

    Item {
        id: stack
        anchors.fill: parent

        // The normal interface stays alive while picture-in-picture is shown, but is not painted.
        DesignScale {
            id: normalUi
            anchors.fill: parent
            enabled: appWindow.services.deviceKind === "tv"
            visible: !appWindow.services.pip.active

            ShellPlaceholder {
                width: normalUi.width
                height: normalUi.height
            }
        }
    }
}
