import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The short message strip at the bottom of a screen: show() replaces the strip on screen and keeps
// the new text for `duration` ms. Used for hints (1600 ms), toasts (1200 ms) and status messages
// (3 s).
Item {
    id: host

    property int duration: 1600
    readonly property bool showing: strip.opacity > 0 && strip.visible
    readonly property string text: label.text
    // The band at the bottom the strip covers when it shows: a screen that scrolls leaves this
    // much room below its last item.
    readonly property real footprint: strip.height + strip.anchors.bottomMargin

    function show(message, ms) {
        label.text = message
        timer.interval = ms === undefined ? duration : ms
        strip.opacity = 0
        fade.stop()
        strip.opacity = 1
        timer.restart()
    }
    function hide() {
        timer.stop()
        fade.restart()
    }

    anchors.fill: parent

    Rectangle {
        id: strip
        objectName: "hintStrip"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(label.implicitWidth + 40, parent.width - 32)
        height: label.implicitHeight + 24
        radius: 10
        color: Theme.snackBackground
        border.width: 1
        border.color: Theme.outline
        opacity: 0
        visible: opacity > 0

        Text {
            id: label
            textFormat: Text.PlainText
            anchors.fill: parent
            anchors.margins: 12
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            color: Theme.snackText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.snackFontSize
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    NumberAnimation {
        id: fade
        target: strip
        property: "opacity"
        to: 0
        duration: 150
    }
    Timer {
        id: timer
        onTriggered: fade.restart()
    }
}
