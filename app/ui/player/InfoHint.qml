import QtQuick
import Koru42.Theme

// A short grey line in the middle of the info area: what is there when there is nothing to show.
Item {
    id: hint
    property string text: ""

    Text {
        objectName: "infoHintText"
        textFormat: Text.PlainText
        anchors.fill: parent
        anchors.margins: 16
        text: hint.text
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 11
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
