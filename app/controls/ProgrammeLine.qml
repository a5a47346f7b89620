import QtQuick
import Koru42.Theme

// The programme running now as a line under a channel's name: a short, thin progress track (only when
// the programme's end is known) and the title, elided to the line's width.
Item {
    id: line

    property string title: ""
    // 0–1; below 0 no track is drawn.
    property real progress: -1
    property real fontSize: 12
    property color textColor: Theme.textMuted
    property color trackColor: Theme.track
    property color fillColor: Theme.primary

    implicitWidth: track.width + titleText.implicitWidth + 8
    implicitHeight: titleText.implicitHeight

    Rectangle {
        id: track
        objectName: "programmeProgress"
        visible: line.progress >= 0
        width: visible ? 36 : 0
        height: 3
        radius: 1.5
        anchors.verticalCenter: titleText.verticalCenter
        color: line.trackColor
        Rectangle {
            width: Math.round(parent.width * Math.max(0, Math.min(1, line.progress)))
            height: parent.height
            radius: parent.radius
            color: line.fillColor
        }
    }
    Text {
        id: titleText
        objectName: "programmeTitle"
        textFormat: Text.PlainText
        x: track.visible ? track.width + 8 : 0
        width: line.width - x
        text: line.title
        color: line.textColor
        font.family: Theme.fontFamily
        font.pixelSize: line.fontSize
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
