import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The large button of the start-position question: an icon and a label in a 56 px box; the
// `primary` one is light and takes the focus.
TvFocusable {
    id: big

    property string icon: ""
    property string text: ""
    property bool primary: false

    signal clicked()

    readonly property color _contentColor: primary ? Theme.textOnPrimary : Theme.text

    implicitHeight: 56
    borderRadius: 12
    ringColor: Theme.text
    label: text
    autofocus: primary
    onActivated: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: big.primary ? Theme.text : (big.activeFocus ? Theme.surfaceFocused : Theme.surfaceSunken)
    }
    Row {
        anchors.centerIn: parent
        spacing: 10
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            name: big.icon
            size: 24
            color: big._contentColor
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, big.width - 32 - 34)
            text: big.text
            color: big._contentColor
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
