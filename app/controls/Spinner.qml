import QtQuick
import Koru42.Theme

// Twelve spokes in a circle (the accent colour unless told otherwise), the brightest one stepping round
// while something loads or works; `size` sets the diameter. It moves in steps on a timer rather than
// turning smoothly: a smooth turn redraws the whole window on every frame, which on a software renderer
// takes a processor core away from the very work the spinner is waiting for.
Item {
    id: spinner
    property real size: 28
    property color color: Theme.primary
    readonly property int spokes: 12
    property int head: 0
    width: size
    height: size

    Repeater {
        model: spinner.spokes
        Rectangle {
            required property int index
            readonly property int behind: (spinner.head - index + spinner.spokes) % spinner.spokes
            x: (spinner.size - width) / 2
            y: 0
            width: Math.max(2, spinner.size / 9)
            height: spinner.size * 0.3
            radius: width / 2
            antialiasing: true
            color: spinner.color
            opacity: 1 - 0.8 * behind / (spinner.spokes - 1)
            transform: Rotation {
                origin.x: width / 2
                origin.y: spinner.size / 2
                angle: index * 360 / spinner.spokes
            }
        }
    }

    Timer {
        interval: 75
        repeat: true
        running: spinner.visible
        onTriggered: spinner.head = (spinner.head + 1) % spinner.spokes
    }
}
