import QtQuick
import Koru42.Theme
import Koru42.Focus

// Where the focus is: a border drawn just outside the content's edge, over the content, so the
// content keeps its size.
Rectangle {
    id: ring
    property real borderRadius: 0
    property color ringColor: Theme.text
    readonly property real thickness: 3

    anchors.fill: parent
    anchors.margins: -thickness
    radius: borderRadius > 0 ? borderRadius + thickness : 0
    color: "transparent"
    border.width: thickness
    border.color: ringColor
    z: 1000
}
