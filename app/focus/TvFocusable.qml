import QtQuick
import Koru42.Theme
import Koru42.Focus

// The one focusable control under every button, tile, row and chip. Its content reads
// `highlighted` (focused while the keyboard highlight mode is on) to draw the focused look.
// Activation: a click or tap (focus first), or an OK key on release; holding OK for 500 ms runs
// the long action instead.
Item {
    id: control

    property bool pressable: true        // has an activation action
    property bool longPressable: false   // has a long action
    property bool showRing: true
    property real focusedScale: 1
    property real borderRadius: 0
    property color ringColor: Theme.text
    property string label: ""
    property bool autofocus: false

    readonly property bool highlighted: activeFocus && TvFocus.keyboardMode
    readonly property bool hovered: hover.hovered
    readonly property bool hasAction: pressable || longPressable
    // While an OK key is down on this control.
    property bool _okDown: false
    property bool _longFired: false

    signal activated()
    signal longActivated()

    activeFocusOnTab: true
    scale: focusedScale !== 1 && (highlighted || hovered) ? focusedScale : 1
    transformOrigin: Item.Center
    Behavior on scale {
        NumberAnimation { duration: 110; easing.type: Easing.OutCubic }
    }

    Accessible.role: hasAction ? Accessible.Button : Accessible.NoRole
    Accessible.name: label
    Accessible.focusable: true
    Accessible.onPressAction: if (pressable) activated()

    function _endPress() {
        longTimer.stop()
        _okDown = false
        _longFired = false
    }

    function _isOk(key) {
        return key === Qt.Key_Return || key === Qt.Key_Enter || key === Qt.Key_Space
                || key === Qt.Key_Select
    }

    // Takes the focus once shown, unless another control has it already. Deferred, because a
    // control built by a loader is placed into the window only after it is complete.
    function _autofocus() {
        const w = Window.window
        if (!autofocus || !w)
            return
        const current = w.activeFocusItem
        // A scope left behind by a replaced control (a loader, the root) does not count.
        if (!current || current === w.contentItem || !current.activeFocusOnTab)
            forceActiveFocus()
    }
    Component.onCompleted: if (autofocus) Qt.callLater(_autofocus)

    onActiveFocusChanged: if (!activeFocus) _endPress()

    Keys.onPressed: (event) => {
        if (!hasAction || !_isOk(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        _endPress()
        _okDown = true
        if (longPressable)
            longTimer.start()
    }
    Keys.onReleased: (event) => {
        if (!hasAction || !_isOk(event.key))
            return
        event.accepted = true
        if (event.isAutoRepeat)
            return
        const run = _okDown && !_longFired
        _endPress()
        if (run && pressable)
            activated()
    }

    Timer {
        id: longTimer
        interval: 500
        onTriggered: {
            control._longFired = true
            control.longActivated()
        }
    }

    HoverHandler {
        id: hover
        cursorShape: control.hasAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    TapHandler {
        enabled: control.hasAction
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            control.forceActiveFocus(Qt.MouseFocusReason)
            if (control.pressable)
                control.activated()
        }
        onLongPressed: if (control.longPressable) control.longActivated()
    }

    FocusRing {
        visible: control.showRing && control.highlighted
        borderRadius: control.borderRadius
        ringColor: control.ringColor
    }
}
