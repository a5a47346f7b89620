import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Four digits entered with a remote: a keypad walked by the arrows and OK, or the number keys
// directly; Backspace or the pad's delete key takes the last digit back. The fourth digit hands the
// PIN on (`entered`); the owner shows the answer in `message` and clears the pad.
FocusScope {
    id: pad

    property string title: ""
    // A hint or the last answer, e.g. "Falsche PIN" (shown as given; the owner translates).
    property string message: ""
    property bool problem: false
    // While a PIN is checked, or a wait runs down, the pad takes nothing.
    property bool busy: false
    property int waitSeconds: 0
    readonly property string digits: _digits
    readonly property bool taking: !busy && waitSeconds === 0

    signal entered(string pin)

    property string _digits: ""
    readonly property int _length: 4

    function clear() {
        _digits = ""
    }
    function typeDigit(d) {
        if (!taking || _digits.length >= _length)
            return
        _digits += d
        if (_digits.length === _length)
            Qt.callLater(_submit)
    }
    function deleteDigit() {
        if (_digits.length > 0)
            _digits = _digits.slice(0, -1)
    }
    function focusKeypad() {
        keys.itemAt(4).forceActiveFocus(Qt.OtherFocusReason)
    }
    function _submit() {
        if (_digits.length === _length && taking)
            pad.entered(_digits)
    }

    implicitWidth: 3 * 72 + 2 * 14
    implicitHeight: column.implicitHeight

    Keys.onPressed: (event) => {
        if (event.key >= Qt.Key_0 && event.key <= Qt.Key_9) {
            pad.typeDigit(String(event.key - Qt.Key_0))
            event.accepted = true
        } else if (event.key === Qt.Key_Backspace || event.key === Qt.Key_Delete) {
            pad.deleteDigit()
            event.accepted = true
        }
    }

    Column {
        id: column
        width: parent.width
        spacing: 18

        Text {
            objectName: "pinTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: pad.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Row {
            objectName: "pinDots"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            Repeater {
                model: pad._length
                Rectangle {
                    required property int index
                    width: 18
                    height: 18
                    radius: 9
                    color: index < pad._digits.length ? Theme.text : "transparent"
                    border.color: pad.problem ? Theme.error : Theme.textSoft
                    border.width: 2
                }
            }
        }

        Text {
            objectName: "pinMessage"
            width: parent.width
            height: Math.max(implicitHeight, 20)
            textFormat: Text.PlainText
            text: pad.waitSeconds > 0 ? L10n.fill(qsTr("Nächster Versuch in {s} s"), {s: pad.waitSeconds})
                                      : pad.message
            color: pad.problem || pad.waitSeconds > 0 ? Theme.error : Theme.textSoft
            font.family: Theme.fontFamily
            font.pixelSize: 14
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Grid {
            id: grid
            anchors.horizontalCenter: parent.horizontalCenter
            columns: 3
            spacing: 14
            Repeater {
                id: keys
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "del", "0", "ok"]
                TvFocusable {
                    id: key
                    required property string modelData
                    required property int index
                    objectName: "pinKey-" + modelData
                    // The middle key has the pad's focus, so the pad is ready as soon as it is focused.
                    focus: index === 4
                    width: 72
                    height: 56
                    borderRadius: 14
                    label: modelData === "del" ? qsTr("Löschen") : modelData === "ok" ? qsTr("OK") : modelData
                    pressable: pad.taking
                    onActivated: {
                        if (modelData === "del")
                            pad.deleteDigit()
                        else if (modelData === "ok")
                            pad._submit()
                        else
                            pad.typeDigit(modelData)
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 14
                        color: key.highlighted ? Theme.surfaceFocused : Theme.surfaceRaised
                        opacity: pad.taking ? 1 : 0.5
                    }
                    Text {
                        visible: key.modelData !== "del"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: key.modelData === "ok" ? qsTr("OK") : key.modelData
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: key.modelData === "ok" ? 17 : 22
                        font.weight: Font.DemiBold
                    }
                    Icon {
                        visible: key.modelData === "del"
                        anchors.centerIn: parent
                        name: "backspace"
                        size: 22
                        color: Theme.text
                    }
                }
            }
        }

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: pad.busy
        }
    }
}
