import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n

// Asks for a new place of an entry in its list: digits only, prefilled with its current place.
// `chosen(position)` with the 1-based number typed; cancelling, back or a click outside chooses
// nothing, and a field without a number keeps the dialog open.
AppPopup {
    id: dialog

    property string title: ""
    property int position: 1
    property int total: 1

    signal chosen(int position)

    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 48)
    padding: 24

    background: Rectangle {
        color: Theme.dialogBackground
        radius: Theme.dialogRadius
    }

    function ask(title, position, total) {
        dialog.title = title
        dialog.position = position
        dialog.total = total
        field.text = String(position)
        open()
    }

    // The trimmed text as a number, or nothing happens.
    function submit() {
        const text = field.text.trim()
        if (!/^[0-9]+$/.test(text))
            return
        close()
        chosen(parseInt(text, 10))
    }

    onOpened: {
        field.forceInputFocus()
        field.inputItem.selectAll()
    }

    contentItem: Column {
        spacing: 20
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        TvTextField {
            id: field
            objectName: "positionField"
            width: parent.width
            label: L10n.fill(qsTr("Neue Position (1–{n})"), { n: dialog.total })
            last: true
            onAccepted: dialog.submit()
            Component.onCompleted: {
                inputItem.validator = digits
                inputItem.inputMethodHints = Qt.ImhDigitsOnly
                inputItem.font.pixelSize = 22
                inputItem.font.weight = Font.DemiBold
            }
            RegularExpressionValidator {
                id: digits
                regularExpression: /[0-9]*/
            }
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            PillButton {
                objectName: "positionCancel"
                text: qsTr("Abbrechen")
                filled: true
                onClicked: dialog.close()
            }
            PillButton {
                objectName: "positionMove"
                text: qsTr("Verschieben")
                selected: true
                onClicked: dialog.submit()
            }
        }
    }
}
