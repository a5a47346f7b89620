import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The rounded button used for tabs, chips, dialog buttons and most actions.
// `selected` is the primary (or chosen) look, `filled` the secondary look with a dark fill;
// `active: false` shows the inactive look and ignores activation.
TvFocusable {
    id: pill

    property string text: ""
    property string icon: ""        // an Icon name, shown before the text
    property bool selected: false
    property bool filled: false
    property bool compact: false
    property bool active: true

    signal clicked()

    readonly property color _contentColor: selected ? Theme.textOnPrimary : (!active ? Theme.textDim : Theme.textSoft)

    pressable: active
    focusedScale: 1.06
    borderRadius: 20
    ringColor: selected ? Theme.primary : Theme.text
    label: text
    implicitHeight: 40
    implicitWidth: (icon !== "" ? 26 : 0) + caption.implicitWidth + 2 * _padding
    readonly property real _padding: compact ? 8 : 18

    onActivated: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 20
        color: pill.selected ? Theme.text
                             : pill.highlighted ? Theme.surfaceRaised
                                                : pill.filled ? Theme.surface : "transparent"
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Icon {
            visible: pill.icon !== ""
            name: pill.icon
            size: 18
            color: pill._contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: caption
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(implicitWidth, pill.width - 2 * pill._padding - (pill.icon !== "" ? 26 : 0)))
            text: pill.text
            color: pill._contentColor
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: pill.selected ? Font.DemiBold : Font.Medium
            horizontalAlignment: Text.AlignHCenter
            elide: pill.compact && pill.icon === "" ? Text.ElideNone : Text.ElideRight
            fontSizeMode: pill.compact && pill.icon === "" ? Text.HorizontalFit : Text.FixedSize
            minimumPixelSize: 9
            maximumLineCount: 1
        }
    }
}
