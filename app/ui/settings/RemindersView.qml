import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services

// The reminders set in the programme guide, in the order they start; each can be removed. The
// settings screen opens it in place of its list; back closes it.
FocusScope {
    id: screen

    signal closeRequested()

    readonly property var reminders: ServiceScope.services.reminders

    function _when(utc) {
        const d = new Date(utc * 1000)
        return d.toLocaleDateString(Qt.locale(L10n.language), "ddd dd.MM.") + " "
               + ("0" + d.getHours()).slice(-2) + ":" + ("0" + d.getMinutes()).slice(-2)
    }

    Component.onCompleted: {
        ServiceScope.services.back.add(screen, () => { screen.closeRequested(); return true })
        Qt.callLater(() => backButton.forceActiveFocus())
    }
    Component.onDestruction: if (ServiceScope.services) ServiceScope.services.back.removeOf(screen)

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: header
        width: parent.width
        height: 52
        IconCircleButton {
            id: backButton
            objectName: "remindersBack"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            icon: "arrowBack"
            tooltip: qsTr("Zurück")
            onClicked: screen.closeRequested()
        }
        Text {
            x: backButton.x + backButton.width + 12
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            text: qsTr("Erinnerungen")
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold
        }
    }

    Text {
        objectName: "remindersEmpty"
        anchors.centerIn: parent
        visible: list.count === 0
        textFormat: Text.PlainText
        text: qsTr("Keine Erinnerungen")
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: Theme.emptyTextSize
    }

    ListView {
        id: list
        objectName: "remindersList"
        y: header.height
        x: Theme.gridPadding
        width: parent.width - 2 * Theme.gridPadding
        height: parent.height - y
        clip: true
        spacing: Theme.sheetRowGap
        boundsBehavior: Flickable.StopAtBounds
        model: screen.reminders.list
        delegate: Rectangle {
            id: entry
            required property int index
            required property var modelData
            objectName: "reminder" + index
            width: list.width
            height: 60
            radius: Theme.rowRadius
            color: Theme.surface
            Column {
                x: 16
                width: parent.width - removeButton.width - 40
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: entry.modelData.title
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: screen._when(entry.modelData.start) + " · " + entry.modelData.channel
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }
            IconCircleButton {
                id: removeButton
                objectName: "removeReminder"
                x: parent.width - width - 12
                anchors.verticalCenter: parent.verticalCenter
                icon: "delete"
                tooltip: qsTr("Entfernen")
                onClicked: screen.reminders.remove(entry.modelData.playlistId, entry.modelData.itemKey,
                                                   entry.modelData.start)
            }
        }
    }
}
