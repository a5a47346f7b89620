import QtQuick
import Koru42

// The text stand-in for a missing picture: the name, or its initials in small tiles.
Rectangle {
    id: tile

    property string name: ""
    property real fontSize: 13
    readonly property bool compact: fontSize < 12

    color: "#1E2A3B"

    Text {
        anchors.fill: parent
        anchors.margins: tile.compact ? 2 : 10
        text: tile.compact ? UiText.initials(tile.name) : tile.name
        color: "#DDE6F3"
        font.family: Theme.fontFamily
        font.pixelSize: tile.compact ? 14 : tile.fontSize
        font.bold: true
        lineHeight: 1.2
        maximumLineCount: tile.compact ? 2 : 6
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
