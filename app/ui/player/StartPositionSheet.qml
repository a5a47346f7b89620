import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The question where a film or episode should start: continue from the stored position or from
// the beginning. ask() resolves with the position in milliseconds, 0 for the start, or null when
// the sheet was closed any other way.
AppPopup {
    id: sheet

    property string title: ""
    property real positionMs: 0

    signal chosen(var startMs)
    property var _result: null
    property var _resolve: null

    function ask(positionMs, title) {
        sheet.positionMs = positionMs
        sheet.title = title
        return new Promise((resolve) => {
            sheet._resolve = resolve
            sheet._result = null
            sheet.open()
        })
    }

    function _choose(value) {
        _result = value
        close()
    }

    onClosed: {
        const result = _result
        const resolve = _resolve
        _resolve = null
        chosen(result)
        if (resolve)
            resolve(result)
    }
    onOpened: continueButton.forceActiveFocus()

    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 560)
    padding: 20
    topPadding: 10
    bottomPadding: 24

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

    // A downward drag on the handle closes the sheet, as it would on a touch screen.
    contentItem: Column {
        spacing: 12

        Item {
            width: parent.width
            height: 20
            Rectangle {
                anchors.centerIn: parent
                width: 36
                height: 4
                radius: 2
                color: Theme.track
            }
            DragHandler {
                target: null
                yAxis.enabled: true
                xAxis.enabled: false
                onActiveChanged: if (!active && translation.y > 40) sheet.close()
            }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: sheet.title
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.letterSpacing: 0.4
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        BigButton {
            id: continueButton
            objectName: "continueFromPosition"
            width: parent.width
            primary: true
            icon: "play"
            text: L10n.fill(qsTr("Weiterschauen ab {t}"), { t: UiText.formatPosition(sheet.positionMs) })
            onClicked: sheet._choose(sheet.positionMs)
        }
        BigButton {
            objectName: "startFromBeginning"
            width: parent.width
            icon: "replay"
            text: qsTr("Von vorn")
            onClicked: sheet._choose(0)
        }
    }
}
