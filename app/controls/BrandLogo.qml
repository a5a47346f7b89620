import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The product name in the header; the last two characters carry the accent colour.
Text {
    text: "KORU<font color=\"" + Theme.primary + "\">42</font>"
    textFormat: Text.StyledText
    color: Theme.text
    font.family: Theme.brandFontFamily
    font.pixelSize: 22
    font.bold: true
    maximumLineCount: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: "KORU42"
}
