import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// A question with a cancel and a confirm button. `answered(true)` for the confirm button; every
// other way of closing (cancel, back, a click outside) answers false.
AppPopup {
    id: dialog

    property string title: ""
    property string text: ""           // an optional explanation under the title
    property string cancelText: qsTr("Abbrechen")
    property string confirmText: ""

    signal answered(bool confirmed)
    property bool _confirmed: false

    anchors.centerIn: parent
    width: Math.min(400, (parent ? parent.width : 400) - 48)
    padding: 24

    background: Rectangle {
        color: Theme.dialogBackground
        radius: Theme.dialogRadius
    }

    onAboutToShow: _confirmed = false
    onOpened: cancelButton.forceActiveFocus()
    onClosed: answered(_confirmed)

    contentItem: Column {
        spacing: 24
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: dialog.title
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Text {
            textFormat: Text.PlainText
            visible: dialog.text !== ""
            width: parent.width
            text: dialog.text
            color: Theme.textSoft
            font.family: Theme.fontFamily
            font.pixelSize: 15
            wrapMode: Text.Wrap
        }
        Row {
            anchors.right: parent.right
            spacing: 12
            PillButton {
                id: cancelButton
                objectName: "confirmCancel"
                text: dialog.cancelText
                filled: true
                onClicked: dialog.close()
            }
            PillButton {
                objectName: "confirmAccept"
                text: dialog.confirmText
                selected: true
                onClicked: {
                    dialog._confirmed = true
                    dialog.close()
                }
            }
        }
    }
}
