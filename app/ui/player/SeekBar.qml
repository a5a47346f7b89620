import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Controls

// The position of a film or episode: where it is, a slider to drag, and how long it runs. While the
// slider is dragged it shows the dragged place; the seek happens on release.
Item {
    id: bar

    property var engine: null
    readonly property real durationMs: engine ? engine.duration * 1000 : 0
    readonly property real positionMs: engine ? engine.position * 1000 : 0

    signal used()
    signal seekRequested(real positionMs)

    Text {
        id: positionText
        textFormat: Text.PlainText
        anchors.verticalCenter: parent.verticalCenter
        text: UiText.formatPosition(slider.pressed ? slider.value : bar.positionMs)
        color: Theme.white
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    Slider {
        id: slider
        objectName: "seekSlider"
        anchors.left: positionText.right
        anchors.right: durationText.left
        anchors.margins: 10
        anchors.verticalCenter: parent.verticalCenter
        from: 0
        to: bar.durationMs > 0 ? bar.durationMs : 1
        enabled: bar.durationMs > 0
        focusPolicy: Qt.NoFocus
        Binding on value {
            when: !slider.pressed
            value: bar.positionMs
        }
        onMoved: bar.used()
        onPressedChanged: if (!pressed) bar.seekRequested(Math.round(Math.max(0, Math.min(to, value))))
        background: Rectangle {
            x: slider.leftPadding
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: slider.availableWidth
            height: 3
            radius: 1.5
            color: Qt.rgba(1, 1, 1, 1 / 3)
            Rectangle {
                width: slider.visualPosition * parent.width
                height: parent.height
                radius: 1.5
                color: Theme.primary
            }
        }
        handle: Rectangle {
            x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
            y: slider.topPadding + slider.availableHeight / 2 - height / 2
            width: 12
            height: 12
            radius: 6
            color: Theme.primary
        }
    }
    Text {
        id: durationText
        textFormat: Text.PlainText
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: UiText.formatPosition(bar.durationMs)
        color: Theme.white
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
