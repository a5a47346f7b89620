import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The player: the video surface with the bridge image, the buffering spinner, the error, flash
// messages and the controls over it, and the placeholder while nothing plays. The same item serves
// embedded and full screen: the window moves it into its full-screen layer, so the picture goes on
// without reopening anything. Keys and double taps go through PlayerGestures, drags through PlayerDrag,
// typed channel numbers through ChannelDigits; ControlsVisibility shows and hides the controls.
TvFocusable {
    id: slot

    // Set by the window while the slot fills it.
    property bool fullscreen: false

    pressable: false
    focusedScale: 1
    // The slot reaches the window's edges, where a ring outside it would be cut off: its square
    // ring is drawn just inside instead.
    showRing: false
    label: qsTr("Tippe auf einen Sender oder Film")

    readonly property var services: ServiceScope.services
    readonly property var playback: services ? services.playback : null
    readonly property bool playing: !!playback && playback.kind !== ""
    // The engine exists once something plays; reading it earlier would start one.
    readonly property var engine: playing ? playback.player : null

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }

    // The one video surface of the engine. Picture-in-picture borrows it (lendSurface); its home
    // keeps its place under the overlays for when it comes back.
    Item {
        id: surfaceHome
        anchors.fill: parent
        VideoSurface {
            id: video
            objectName: "videoSurface"
            anchors.fill: parent
            playback: slot.playback

            // Travels with the surface into picture-in-picture.
            Dim {
                objectName: "brightnessDim"
            }
        }
    }
    // The brightness drag dims the picture (not the controls); at the lowest level a trace of the
    // picture stays visible.
    component Dim: Rectangle {
        anchors.fill: parent
        color: Theme.black
        opacity: (1 - (slot.playback ? slot.playback.levels.brightness : 1)) * 0.85
        visible: opacity > 0
    }
    function lendSurface(area) {
        video.parent = area
    }
    function takeSurfaceBack() {
        video.parent = surfaceHome
    }
    // Only from the borrower that has it: the surface may have gone on to another meanwhile.
    function takeSurfaceBackFrom(area) {
        if (video.parent === area)
            video.parent = surfaceHome
    }

    // The last frame of the previous channel bridges the black gap of a zap.
    Image {
        anchors.fill: parent
        visible: !!slot.playback && slot.playback.hasBridgeFrame
        source: visible ? slot.playback.bridgeFrameSource : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false

        Dim {}
    }

    readonly property bool _live: !!slot.playback && slot.playback.kind === "live"

    ControlsVisibility {
        id: controlsShown
        keyboardMode: TvFocus.keyboardMode
        onFocusSurfaceRequested: {
            if (slot.fullscreen || slot._holdsFocus(controls))
                slot.forceActiveFocus()
        }
    }
    ChannelDigits {
        id: channelDigits
        onNumberRequested: (number) => slot.services.plays.playChannelNumber(number)
    }
    PlayerDrag {
        id: pointerDrag
        levels: slot.playback ? slot.playback.levels : null
        live: slot._live
        size: Qt.size(slot.width, slot.height)
        positionMs: slot.engine ? slot.engine.position * 1000 : 0
        durationMs: slot.engine ? slot.engine.duration * 1000 : 0
        onZapRequested: (delta) => slot.services.plays.zap(delta, false)
        onSeekRequested: (positionMs) => slot.services.plays.seekTo(positionMs)
        onListSheetRequested: sheets.showPlayerListSheet()
        onFavoritesSheetRequested: sheets.showFavoritesSheet()
    }
    PlayerGestures {
        id: gestures
        controlsVisibility: controlsShown
        digits: channelDigits
        drag: pointerDrag
        fullscreen: slot.fullscreen
        live: slot._live
        size: Qt.size(slot.width, slot.height)
        onTogglePlayRequested: if (slot.engine) slot.engine.playOrPause()
        onPlayRequested: if (slot.engine) slot.engine.play()
        onPauseRequested: if (slot.engine) slot.engine.pause()
        onFullscreenToggleRequested: slot.toggleFullscreen()
        onZapRequested: (delta, flashTitle) => slot.services.plays.zap(delta, flashTitle)
        onSeekRelativeRequested: (deltaMs) => slot.services.plays.seekRelative(deltaMs)
        onFocusPlayRequested: Qt.callLater(() => { if (controlsShown.shown) controls.playButton.forceActiveFocus() })
        onChannelSheetRequested: sheets.showPlayerListSheet()
        onFavoritesSheetRequested: sheets.showFavoritesSheet()
        onRestartRequested: slot.services.plays.restartProgramme()
    }
    Connections {
        target: slot.services ? slot.services.plays : null
        function onFlashRequested(text, ms) { gestures.flash(text, ms) }
        // The entry asked for plays already: the big player.
        function onFullscreenRequested() { if (!slot.fullscreen) slot.toggleFullscreen() }
    }

    // Whether the window's focused item is `area` or inside it (a plain item is never activeFocus
    // itself while a child of it has the focus).
    function _holdsFocus(area) {
        for (let it = Window.activeFocusItem; it; it = it.parent) {
            if (it === area)
                return true
        }
        return false
    }

    function toggleFullscreen() {
        const window = Window.window
        if (!window)
            return
        if (slot.fullscreen)
            window.closeFullscreenPlayer()
        else
            window.openFullscreenPlayer(slot)
    }
    function enterPictureInPicture() {
        const window = Window.window
        if (window)
            window.enterPictureInPicture(slot)
    }

    Keys.onPressed: (event) => { if (slot.playing && gestures.keyPressed(event.key, event.isAutoRepeat)) event.accepted = true }
    Keys.onReleased: (event) => { if (slot.playing && gestures.keyReleased(event.key, event.isAutoRepeat)) event.accepted = true }

    // Pointer input over the whole picture; the controls above take their own clicks.
    TapHandler {
        enabled: slot.playing
        onSingleTapped: controlsShown.tap()
        onDoubleTapped: (eventPoint) => gestures.doubleTap(eventPoint.position.x)
        onLongPressed: gestures.longPress()
    }
    DragHandler {
        id: dragger
        enabled: slot.playing
        target: null
        property point last: Qt.point(0, 0)
        onActiveChanged: {
            if (active) {
                last = Qt.point(0, 0)
                pointerDrag.begin(centroid.pressPosition.x, centroid.pressPosition.y)
            } else {
                pointerDrag.end()
            }
        }
        onTranslationChanged: {
            if (!active)
                return
            pointerDrag.move(translation.x - last.x, translation.y - last.y)
            last = Qt.point(translation.x, translation.y)
        }
    }

    Spinner {
        objectName: "bufferingSpinner"
        anchors.centerIn: parent
        size: 36
        color: Theme.white
        visible: slot.engine !== null && slot.engine.buffering
        opacity: 0.85
    }

    // The error, and short messages: white on a dark pill in the middle.
    component Pill: Rectangle {
        property alias text: pillText.text
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, pillText.implicitWidth + 28)
        height: pillText.implicitHeight + 16
        radius: height / 2
        color: Qt.rgba(0, 0, 0, 0.65)
        visible: text !== ""
        property alias pixelSize: pillText.font.pixelSize
        property alias weight: pillText.font.weight
        Text {
            id: pillText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: parent.width - 28
            color: Theme.white
            font.family: Theme.fontFamily
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
    }
    Pill {
        objectName: "errorText"
        text: slot.playback ? slot.playback.error : ""
        pixelSize: 14
    }
    Pill {
        objectName: "flashText"
        text: gestures.flashText
        pixelSize: 15
        weight: Font.DemiBold
    }

    PlayerControls {
        id: controls
        objectName: "playerControls"
        anchors.fill: parent
        playback: slot.playback
        engine: slot.engine
        fullscreen: slot.fullscreen
        opacity: controlsShown.shown && slot.playing ? 1 : 0
        visible: opacity > 0 || controlsShown.shown
        enabled: controlsShown.shown
        Behavior on opacity { NumberAnimation { duration: Theme.playerFadeMs } }
        onUsed: controlsShown.scheduleHide()
        onFullscreenToggled: slot.toggleFullscreen()
        onTracksRequested: sheets.showTracksSheet()
        onListRequested: sheets.showPlayerListSheet()
        onPictureInPictureRequested: slot.enterPictureInPicture()
    }

    // The tracks, channel, episodes and favourites sheets over the player.
    PlayerSheets {
        id: sheets
        objectName: "playerSheets"
    }
    property alias sheets: sheets

    Column {
        id: placeholder
        visible: !slot.playing
        anchors.centerIn: parent
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "playCircle"
            size: 44
            strokeWidth: 1.5
            color: Theme.textDim
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Tippe auf einen Sender oder Film")
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: slot.highlighted && !slot.fullscreen
        color: "transparent"
        border.width: 3
        border.color: Theme.text
    }
}
