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

// The application frame: the dark window, the root key bindings, the picture-in-picture switch
// above everything, and the shell as its home.
Window {
    id: appWindow

    readonly property var services: ServiceScope.services

    title: "KORU42"
    x: 10
    y: 10
    width: 1280
    height: 720
    minimumWidth: 360
    minimumHeight: 480
    color: Theme.background
    visible: true

    // Escape and the browser-back key mean "back" everywhere: the topmost sheet or dialog closes,
    // else the shell handles it.
    function backIntent() {
        BackAction.invoke()
    }

    // A short message at the bottom of the screen (1600 ms).
    function showHint(text) {
        shell.showHint(text)
    }

    // Asks where a film or episode should start: resolves with positionMs, 0 (from the start) or
    // null (dismissed). Whether to ask at all is decided by the caller.
    function askStartPosition(positionMs, title) {
        return startPositionSheet.ask(positionMs, title)
    }

    StartPositionSheet {
        id: startPositionSheet
    }

    // The play decision's questions and hints, whichever screen started it.
    Connections {
        target: appWindow.services.plays
        function onStartPositionAsked(request, positionMs, title) {
            startPositionSheet.ask(positionMs, title).then((answer) => {
                appWindow.services.plays.answerStartPosition(request, answer === null ? -1 : answer)
            })
        }
        function onHintRequested(text) {
            appWindow.showHint(text)
        }
    }

    Component.onCompleted: TvFocus.install(appWindow)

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
            enabled: appWindow.services.deviceKind === Device.Tv

            Shell {
                id: shell
                objectName: "shell"
                width: normalUi.contentWidth
                height: normalUi.contentHeight
                onLeaveRequested: Qt.quit()
            }
        }
        // The picture-in-picture view is shown here while it is active.
    }
}
