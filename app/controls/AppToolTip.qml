import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The tooltip of the program's controls: on the surface colour, shown after a short hover.
ToolTip {
    id: tip
    property bool shown: false
    property int showDelay: 600

    visible: shown && text !== ""
    delay: showDelay
    padding: 8
    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    background: Rectangle {
        color: Theme.surfaceRaised
        radius: 6
        border.width: 1
        border.color: Theme.outline
    }
}
