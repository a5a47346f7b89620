import QtQuick
import Koru42

// Stands where the shell with its tabs, lists and player will be.
Rectangle {
    color: Theme.background

    Text {
        anchors.centerIn: parent
        // The last two characters carry the accent colour.
        text: "KORU<font color=\"" + Theme.primary + "\">42</font>"
        textFormat: Text.StyledText
        color: Theme.text
        font.family: Theme.brandFontFamily
        font.pixelSize: 22
        font.bold: true
        Accessible.name: "KORU42"
    }
}
