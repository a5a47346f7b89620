import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The round icon button of the header: an icon (or a short text instead), a tooltip that is also
// the focus label, and a selected look.
TvFocusable {
    id: button

    property string icon: ""
    property string shortText: ""
    property string tooltip: ""
    property bool selected: false
    property real diameter: 40

    signal clicked()

    width: diameter
    height: diameter
    focusedScale: 1.08
    borderRadius: diameter / 2
    label: tooltip
    onActivated: clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.selected ? Theme.surfaceRaised : Theme.surface
    }
    Text {
        textFormat: Text.PlainText
        visible: button.shortText !== ""
        anchors.centerIn: parent
        text: button.shortText
        color: button.selected ? Theme.primary : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.bold: true
        maximumLineCount: 1
    }
    Icon {
        visible: button.shortText === ""
        anchors.centerIn: parent
        name: button.icon
        size: 20
        color: button.selected ? Theme.primary : Theme.text
    }

    AppToolTip {
        text: button.tooltip
        shown: button.hovered && button.tooltip !== ""
    }
}
