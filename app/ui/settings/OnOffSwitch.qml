import QtQuick
import Koru42.Theme

// The look of a switch (on = the accent track, knob right). It takes no focus and no input: the
// row it sits in flips it.
Rectangle {
    id: track

    property bool on: false

    width: 40
    height: 22
    radius: height / 2
    color: on ? Theme.primary : Theme.track
    Behavior on color { ColorAnimation { duration: 120 } }

    Rectangle {
        width: track.height - 6
        height: width
        radius: width / 2
        y: 3
        x: track.on ? track.width - width - 3 : 3
        color: track.on ? Theme.white : Theme.textMuted
        Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
}
