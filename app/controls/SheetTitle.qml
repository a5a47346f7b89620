import QtQuick
import Koru42.Theme
import Koru42.L10n

// The section title of a sheet: its German text translated, small and muted, in one line.
Text {
    textFormat: Text.PlainText
    // The German text; shown translated.
    property string title: ""

    text: qsTr(title)
    color: Theme.textMuted
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
    font.letterSpacing: 0.4
    elide: Text.ElideRight
    maximumLineCount: 1
    leftPadding: 24
    rightPadding: 24
    bottomPadding: 8
}
