import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player
import Koru42.Update
import Koru42.Settings
import Koru42.Guide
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

    // The close button, Alt+F4 and the session's end close the window: the program ends the one way
    // that stops playback first, so a film resumes where it was. The window stays until then.
    onClosing: (close) => {
        close.accepted = false
        appWindow.services.quit()
    }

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

    // Opens a full-screen page over the shell: a route of the back intent that the page's close()
    // ends (its popGuard() may refuse). The page emits finished(result) when it closes; the focus
    // then goes back to where it was.
    function openPage(component, properties) {
        const returnTo = appWindow.activeFocusItem
        const page = component.createObject(pageLayer, properties || {})
        if (!page)
            return null
        page.width = Qt.binding(() => pageLayer.width)
        page.height = Qt.binding(() => pageLayer.height)
        pageLayer.depth += 1
        BackAction.push(page)
        page.finished.connect(function () {
            BackAction.remove(page)
            pageLayer.depth -= 1
            page.visible = false
            page.destroy()
            if (returnTo)
                Qt.callLater(() => { if (returnTo) returnTo.forceActiveFocus(Qt.OtherFocusReason) })
        })
        return page
    }

    StartPositionSheet {
        id: startPositionSheet
    }

    // The programme guide over the shell, from the header or a channel (its entry, focused there). The
    // guide shows the player's picture at its top: it borrows the one video surface of the slot.
    property Item guidePage: null
    function openGuide(channel) {
        if (guidePage !== null)
            return guidePage
        guidePage = openPage(guideComponent, {playerSlot: _playerSlot(shell), channel: channel || null})
        if (guidePage)
            guidePage.finished.connect(() => { appWindow.guidePage = null })
        return guidePage
    }
    function _playerSlot(item) {
        if (!item)
            return null
        if (item.objectName === "playerSlot" && typeof item.lendSurface === "function")
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = _playerSlot(item.children[i])
            if (found)
                return found
        }
        return null
    }
    Component {
        id: guideComponent
        GuideView {}
    }

    // The full-screen player: the player slot moves into a layer over everything while the window is
    // full screen, and back when it ends. Asking twice while it opens opens it once.
    property Item fullscreenSlot: null
    property Item _slotHome: null
    property int _windowedVisibility: Window.Windowed
    property bool _openingFullscreen: false
    // Where the keys were before the big player: a page over the shell (the guide) gets them back,
    // not the slot hidden under it.
    property Item _focusBeforeFullscreen: null
    function openFullscreenPlayer(slot) {
        if (_openingFullscreen || fullscreenSlot !== null || !slot)
            return
        _openingFullscreen = true
        _focusBeforeFullscreen = appWindow.activeFocusItem
        _slotHome = slot.parent
        _windowedVisibility = appWindow.visibility === Window.FullScreen ? Window.Windowed : appWindow.visibility
        fullscreenSlot = slot
        slot.parent = fullscreenLayer
        slot.fullscreen = true
        BackAction.push(fullscreenLayer)
        appWindow.showFullScreen()
        slot.forceActiveFocus()
        _openingFullscreen = false
    }
    function closeFullscreenPlayer() {
        const slot = fullscreenSlot
        if (!slot)
            return
        fullscreenSlot = null
        BackAction.remove(fullscreenLayer)
        slot.fullscreen = false
        slot.parent = _slotHome
        _slotHome = null
        appWindow.visibility = _windowedVisibility
        const before = _focusBeforeFullscreen
        _focusBeforeFullscreen = null
        if (pageLayer.depth > 0 && before && before.visible && before.enabled)
            before.forceActiveFocus()
        else
            slot.forceActiveFocus()
    }

    // Picture-in-picture: the window becomes a small picture of the player. The normal interface
    // stays as it was, hidden and kept at its size (a small window would rearrange it), and the
    // player lends its one video surface to the picture-in-picture view until the window is big again.
    readonly property var pip: services.pip
    property Item pipSlot: null
    property bool pipShown: false
    property Item _focusBeforePip: null
    property size _normalUiSize: Qt.size(0, 0)
    function enterPictureInPicture(slot) {
        if (!pip.available || pip.active)
            return
        if (fullscreenSlot !== null)
            closeFullscreenPlayer()
        pipSlot = slot
        pip.enter()
    }
    function _showPip() {
        _focusBeforePip = appWindow.activeFocusItem
        _normalUiSize = Qt.size(stack.width, stack.height)
        pipShown = true
        if (pipSlot)
            pipSlot.lendSurface(pipView.surfaceArea)
        pipView.forceActiveFocus()
    }
    function _hidePip() {
        const slot = pipSlot
        if (slot)
            slot.takeSurfaceBack()
        pipShown = false
        const before = _focusBeforePip
        pipSlot = null
        _focusBeforePip = null
        if (before && before.visible && before.enabled)
            before.forceActiveFocus()
        else if (slot)
            slot.forceActiveFocus()
    }
    Connections {
        target: appWindow.pip
        function onActiveChanged() {
            if (appWindow.pip.active)
                appWindow._showPip()
            else
                appWindow._hidePip()
        }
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

    // The parental lock asks for its PIN over whatever is shown.
    PinDialog {
        id: pinDialog
        objectName: "pinDialog"
        lock: appWindow.services.parentalPin
        onHint: (text) => appWindow.showHint(text)
    }
    Connections {
        target: appWindow.services.parentalPin
        function onPinRequested(mode) {
            pinDialog.ask(mode)
        }
        function onRefused(message) {
            appWindow.showHint(qsTr(message))
        }
    }

    Component.onCompleted: {
        TvFocus.install(appWindow)
        appWindow.pip.init(appWindow)
    }

    Shortcut {
        // The small picture takes its own Escape; the hidden interface gets no back presses.
        enabled: !appWindow.pipShown
        sequences: [StandardKey.Back, "Escape", "Back"]
        context: Qt.ApplicationShortcut
        onActivated: appWindow.backIntent()
    }

    Item {
        id: stack
        width: appWindow.pipShown ? appWindow._normalUiSize.width : appWindow.width
        height: appWindow.pipShown ? appWindow._normalUiSize.height : appWindow.height
        visible: !appWindow.pipShown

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
                // Under a full-screen page neither keys, arrows nor the pointer may reach it.
                visible: pageLayer.depth === 0
                onLeaveRequested: appWindow.services.quit()
            }

            Item {
                id: pageLayer
                objectName: "pageLayer"
                width: normalUi.contentWidth
                height: normalUi.contentHeight
                property int depth: 0
            }
        }

        // Fades in with the player; when full screen ends the player is home at once and the black
        // fades away over it.
        Item {
            id: fullscreenLayer
            objectName: "fullscreenLayer"
            anchors.fill: parent
            opacity: appWindow.fullscreenSlot !== null ? 1 : 0
            // Shown from the first moment, so that the player moved in keeps the focus it is given.
            visible: appWindow.fullscreenSlot !== null || opacity > 0
            Behavior on opacity { NumberAnimation { duration: Theme.playerFadeMs } }
            Rectangle {
                anchors.fill: parent
                color: Theme.black
            }
            // A route of the back intent while the player is full screen.
            function close() {
                appWindow.closeFullscreenPlayer()
            }
        }

        // Over every screen and the full-screen player.
        ReminderNotice {
            anchors.fill: parent
        }

        // The adult categories of an import, offered for locking on a browse screen only.
        LockOffer {
            objectName: "lockOffer"
            anchors.fill: parent
            allowed: appWindow.fullscreenSlot === null && pageLayer.depth === 0 && !appWindow.pipShown
                     && AppTab.tabRow.indexOf(shell.currentTab) >= 0
        }
    }

    PipView {
        id: pipView
        objectName: "pipView"
        anchors.fill: parent
        visible: appWindow.pipShown
        pip: appWindow.pip
        engine: appWindow.services.playback.kind !== "" ? appWindow.services.playback.player : null
    }

}
