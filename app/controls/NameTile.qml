import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The text stand-in for a missing picture: the name, or its initials in small tiles.
Rectangle {
    id: tile

    property string name: ""
    property real fontSize: 13
    readonly property bool compact: fontSize < 12

    color: Theme.nameTileBackground

    Text {
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: tile.compact ? 2 : 10
        text: tile.compact ? UiText.initials(tile.name) : tile.name
        color: Theme.nameTileText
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
