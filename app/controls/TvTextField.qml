import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// The labelled single-line field of the forms. Arrow Up and Down leave the field (so a remote can
// walk through a form); Left and Right move the caret. Password fields get an eye to show the text.
// Without a label the caption takes no room; a field may carry an icon at its start and a clear
// button at its end while it holds text.
Item {
    id: field

    property string label: ""
    property alias text: input.text
    property string hint: ""
    property bool obscure: false
    property bool urlInput: false
    property bool last: false          // Enter finishes the form instead of moving on
    property bool hidden: true
    property string leadingIcon: ""    // an Icon name drawn at the field's start
    property bool clearable: false     // a cross at the end empties the field
    property string clearLabel: qsTr("Leeren")
    // The box's height; lower for a field inside a toolbar.
    property real boxHeight: input.implicitHeight + 28
    // Where Arrow Down goes when set (a row of chips below the field whose nearest member is not its
    // first); else the nearest control below.
    property Item nextBelow: null
    readonly property alias inputItem: input

    signal accepted()
    // The user changed the text (typing, pasting); not sent when the text is set from code.
    signal textEdited()
    // The clear button emptied the field.
    signal cleared()

    implicitWidth: 320
    implicitHeight: (caption.visible ? caption.implicitHeight + 6 : 0) + box.height
    enabled: true

    function forceInputFocus() {
        input.forceActiveFocus()
    }

    Text {
        id: caption
        textFormat: Text.PlainText
        visible: field.label !== ""
        text: field.label
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 13
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
    }

    Rectangle {
        id: box
        anchors.top: caption.visible ? caption.bottom : parent.top
        anchors.topMargin: caption.visible ? 6 : 0
        width: parent.width
        height: field.boxHeight
        radius: 8
        color: Theme.surface
        opacity: field.enabled ? 1 : 0.5

        TextInput {
            id: input
            objectName: field.objectName !== "" ? field.objectName + "Input" : ""
            anchors.left: lead.visible ? lead.right : parent.left
            anchors.right: eye.visible ? eye.left : clear.visible ? clear.left : parent.right
            anchors.leftMargin: lead.visible ? 10 : 14
            anchors.rightMargin: eye.visible || clear.visible ? 0 : 14
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.text
            selectionColor: Theme.primary
            selectedTextColor: Theme.textOnPrimary
            font.family: Theme.fontFamily
            font.pixelSize: 16
            clip: true
            activeFocusOnTab: true
            enabled: field.enabled
            echoMode: field.obscure && field.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            inputMethodHints: (field.urlInput ? Qt.ImhUrlCharactersOnly : Qt.ImhNone)
                              | (field.obscure ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText : Qt.ImhNone)
            cursorDelegate: Rectangle {
                width: 2
                color: Theme.primary
                visible: input.cursorVisible
            }
            Accessible.name: field.label !== "" ? field.label : field.hint
            onTextEdited: field.textEdited()

            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down && field.nextBelow && field.nextBelow.visible) {
                    field.nextBelow.forceActiveFocus(Qt.TabFocusReason)
                    event.accepted = true
                } else if (event.key === Qt.Key_Down || event.key === Qt.Key_Up) {
                    TvFocus.moveFocusFrom(input, event.key === Qt.Key_Down ? TvFocus.Down : TvFocus.Up)
                    event.accepted = true
                } else if (event.key === Qt.Key_Select && !event.isAutoRepeat) {
                    Qt.inputMethod.show()
                    event.accepted = true
                }
            }
            onAccepted: {
                field.accepted()
                if (!field.last)
                    TvFocus.moveFocusFrom(input, TvFocus.Down)
            }

            Text {
                textFormat: Text.PlainText
                anchors.fill: parent
                visible: input.text === "" && field.hint !== ""
                text: field.hint
                color: Theme.textDim
                font: input.font
                elide: Text.ElideRight
            }
        }

        Icon {
            id: lead
            visible: field.leadingIcon !== ""
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: field.leadingIcon
            size: 20
            color: Theme.textMuted
        }

        // The clear button: clickable, but not reachable by keys (the field keeps the focus).
        TvFocusable {
            id: clear
            objectName: "clearButton"
            visible: field.clearable && input.text !== ""
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            showRing: false
            activeFocusOnTab: false
            label: field.clearLabel
            onActivated: {
                input.clear()
                input.forceActiveFocus()
                field.cleared()
            }
            Icon {
                anchors.centerIn: parent
                name: "close"
                size: 18
                color: clear.hovered ? Theme.text : Theme.textMuted
            }
            AppToolTip {
                text: field.clearLabel
                shown: clear.hovered
            }
        }

        // The password eye: clickable, but not reachable by keys.
        TvFocusable {
            id: eye
            visible: field.obscure
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            showRing: false
            activeFocusOnTab: false
            label: field.hidden ? qsTr("Passwort zeigen") : qsTr("Passwort verbergen")
            onActivated: {
                field.hidden = !field.hidden
                input.forceActiveFocus()
            }
            Icon {
                anchors.centerIn: parent
                name: field.hidden ? "eye" : "eyeOff"
                size: 20
                color: Theme.textMuted
            }
        }

        // Drawn inside the box, over the text area, so the field keeps its size.
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "transparent"
            border.width: input.activeFocus ? 2 : 1
            border.color: input.activeFocus ? Theme.text : Theme.outline
        }
    }
}
