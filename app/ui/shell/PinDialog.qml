import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services

// The parental lock's PIN dialog, over every screen: "unlock" asks for the PIN, "set" for a new one
// twice, "change" for the current one and then a new one twice, "remove" for the current one. Back
// leaves it and drops what waited for the PIN; the focus goes back to where it was.
AppPopup {
    id: dialog

    property var lock: null
    property string mode: ""
    // "current", "new" or "repeat".
    property string step: ""
    property string _current: ""
    property string _chosen: ""
    property string _message: ""
    property bool _problem: false
    property bool _succeeded: false
    property Item _returnTo: null

    // A short confirmation for the shell to show.
    signal hint(string text)

    function ask(newMode) {
        mode = newMode
        step = newMode === "set" ? "new" : "current"
        _current = ""
        _chosen = ""
        _message = ""
        _problem = false
        _succeeded = false
        pad.clear()
        if (!opened) {
            // A popup has no window of its own to ask; its overlay parent does.
            const window = dialog.parent ? dialog.parent.Window.window : null
            _returnTo = window ? window.activeFocusItem : null
            open()
        }
    }

    function _title() {
        if (step === "new")
            return qsTr("Neue PIN wählen")
        if (step === "repeat")
            return qsTr("Neue PIN wiederholen")
        return mode === "unlock" ? qsTr("PIN eingeben") : qsTr("Aktuelle PIN eingeben")
    }

    function _entered(pin) {
        _message = ""
        _problem = false
        if (step === "current" && mode === "change") {
            _current = pin
            step = "new"
            pad.clear()
        } else if (step === "current" && mode === "remove") {
            lock.removePinWith(pin)
        } else if (step === "current") {
            lock.enter(pin)
        } else if (step === "new") {
            _chosen = pin
            step = "repeat"
            pad.clear()
        } else if (pin !== _chosen) {
            _message = qsTr("Die PINs stimmen nicht überein.")
            _problem = true
            step = "new"
            _chosen = ""
            pad.clear()
        } else {
            lock.choosePin(_current, pin)
        }
    }

    anchors.centerIn: parent
    width: Math.min(360, (parent ? parent.width : 360) - 32)
    padding: 24
    background: Rectangle {
        color: Theme.dialogBackground
        radius: Theme.dialogRadius
    }

    onOpened: pad.focusKeypad()
    onClosed: {
        if (!_succeeded)
            lock.cancelRequest()
        mode = ""
        const back = _returnTo
        _returnTo = null
        if (back && back.visible && back.enabled)
            back.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: dialog.lock
        function onEntryFinished(ok, message) {
            if (!dialog.opened)
                return
            if (ok) {
                dialog._succeeded = true
                const done = dialog.mode
                dialog.close()
                if (done === "set" || done === "change")
                    dialog.hint(qsTr("PIN gespeichert"))
                else if (done === "remove")
                    dialog.hint(qsTr("PIN entfernt – alle Sperren sind aufgehoben"))
                return
            }
            dialog._message = message
            dialog._problem = true
            // A refused current PIN starts a change over.
            if (dialog.mode === "change") {
                dialog.step = "current"
                dialog._current = ""
                dialog._chosen = ""
            } else if (dialog.mode === "set") {
                dialog.step = "new"
                dialog._chosen = ""
            }
            pad.clear()
        }
    }

    contentItem: PinPad {
        id: pad
        objectName: "pinPad"
        focus: true
        title: dialog._title()
        message: dialog._message !== "" ? qsTr(dialog._message)
                                        : dialog.step === "new" ? qsTr("Vier Ziffern") : ""
        problem: dialog._problem
        busy: dialog.lock ? dialog.lock.busy : false
        waitSeconds: dialog.lock ? dialog.lock.waitSeconds : 0
        onEntered: (pin) => dialog._entered(pin)
    }
}
