import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services

// The notice of a reminder, over every screen and the full-screen player: a minute before the
// programme starts, and from its start until it is answered or the programme ends. OK switches to the
// channel, Back lets it be; the focus comes back to where it was.
Item {
    id: notice

    readonly property var reminders: ServiceScope.services.reminders
    readonly property var current: reminders.notice
    readonly property bool shown: current.title !== undefined
    property Item _returnTo: null

    function close() {
        reminders.dismissNotice()
    }

    function _clock(utc) {
        const d = new Date(utc * 1000)
        return ("0" + d.getHours()).slice(-2) + ":" + ("0" + d.getMinutes()).slice(-2)
    }

    onShownChanged: {
        if (shown) {
            _returnTo = Window.window ? Window.window.activeFocusItem : null
            BackAction.push(notice)
            switchButton.forceActiveFocus(Qt.OtherFocusReason)
        } else {
            BackAction.remove(notice)
            const back = _returnTo
            _returnTo = null
            if (back && back.visible && back.enabled)
                back.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    Rectangle {
        id: card
        objectName: "reminderNotice"
        visible: notice.shown
        width: Math.min(notice.width - 24, 460)
        height: column.implicitHeight + 32
        x: notice.width - width - 12
        y: 12
        radius: Theme.dialogRadius
        color: Theme.dialogBackground
        border.color: Theme.primaryOutline
        border.width: 1

        Column {
            id: column
            x: 16
            y: 16
            width: parent.width - 32
            spacing: 6
            Row {
                spacing: 8
                Icon {
                    name: "bell"
                    size: 18
                    color: Theme.primary
                }
                Text {
                    textFormat: Text.PlainText
                    text: notice.current.started ? qsTr("Läuft jetzt") :
                          L10n.fill(qsTr("Beginnt um {time}"), {time: notice._clock(notice.current.start || 0)})
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }
            Text {
                objectName: "reminderTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: notice.current.title || ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                textFormat: Text.PlainText
                text: notice.current.channel || ""
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 14
                elide: Text.ElideRight
            }
            Item { width: 1; height: 6 }
            Row {
                spacing: 10
                PillButton {
                    id: switchButton
                    objectName: "reminderSwitch"
                    filled: true
                    text: qsTr("Umschalten")
                    onClicked: notice.reminders.switchToNotice()
                }
                PillButton {
                    objectName: "reminderDismiss"
                    text: qsTr("Schließen")
                    onClicked: notice.reminders.dismissNotice()
                }
            }
        }
    }
}
