import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n

// What to do with one playlist, in a sheet from the bottom edge: edit, reload or delete. `chosen`
// comes once the sheet has closed, with "edit", "reload" or "delete", or with "" when it was closed
// otherwise. The refresh schedule changes in place (OK steps through the choices): `refreshChosen`.
AppPopup {
    id: sheet

    property string heading: ""
    property string _result: ""
    // 0 off, -1 at each start, else hours.
    property int refreshEvery: 24
    readonly property var _refreshChoices: [24, 12, 6, -1, 0]

    signal chosen(string result)
    signal refreshChosen(int every)

    function refreshText(every) {
        if (every === 0)
            return qsTr("Automatisch aktualisieren: aus")
        if (every === -1)
            return qsTr("Automatisch aktualisieren: bei jedem Start")
        return L10n.fill(qsTr("Automatisch aktualisieren: alle {n} Stunden"), {n: every})
    }

    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 560)
    padding: 16
    topPadding: 20

    background: Rectangle {
        color: Theme.surface
        radius: 16
        // Square corners at the bottom edge of the window.
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: Theme.surface
        }
    }

    onAboutToShow: _result = ""
    onOpened: editButton.forceActiveFocus(Qt.OtherFocusReason)
    onClosed: chosen(_result)

    function _choose(result) {
        _result = result
        close()
    }

    component ActionButton: TvFocusable {
        id: button
        property string icon: ""
        property string text: ""
        width: parent.width
        height: 52
        borderRadius: 12
        label: text
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: button.highlighted || button.hovered ? Theme.surfaceFocused : Theme.surfaceSunken
        }
        Icon {
            id: glyph
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 22
            color: Theme.text
        }
        Text {
            textFormat: Text.PlainText
            anchors.left: glyph.right
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Medium
        }
    }

    contentItem: Column {
        spacing: 6
        Text {
            objectName: "actionSheetHeading"
            textFormat: Text.PlainText
            width: parent.width
            leftPadding: 8
            bottomPadding: 8
            text: sheet.heading
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        ActionButton {
            id: editButton
            objectName: "actionEdit"
            icon: "pencil"
            text: qsTr("Bearbeiten")
            onActivated: sheet._choose("edit")
        }
        ActionButton {
            objectName: "actionReload"
            icon: "replay"
            text: qsTr("Neu laden")
            onActivated: sheet._choose("reload")
        }
        ActionButton {
            objectName: "actionSchedule"
            icon: "clock"
            text: sheet.refreshText(sheet.refreshEvery)
            onActivated: {
                const at = sheet._refreshChoices.indexOf(sheet.refreshEvery)
                sheet.refreshEvery = sheet._refreshChoices[(at + 1) % sheet._refreshChoices.length]
                sheet.refreshChosen(sheet.refreshEvery)
            }
        }
        ActionButton {
            objectName: "actionDelete"
            icon: "delete"
            text: qsTr("Löschen")
            onActivated: sheet._choose("delete")
        }
    }
}
