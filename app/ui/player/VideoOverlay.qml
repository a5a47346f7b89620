import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// Drawn over the video: the subtitle text mpv reports, which the engine itself does not draw.
Item {
    id: overlay

    required property VideoSurface surface
    readonly property string subtitle: surface.playback && surface.playback.player ? surface.playback.player.subtitleText : ""

    anchors.fill: parent

    Item {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.bottomMargin: 24

        Rectangle {
            anchors.centerIn: subtitleText
            width: subtitleText.contentWidth
            height: subtitleText.contentHeight
            color: Theme.subtitleBackground
            visible: overlay.subtitle.length > 0
        }

        Text {
            id: subtitleText

            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: overlay.subtitle
            visible: text.length > 0
            color: Theme.white
            font.pixelSize: 32
            font.weight: Font.Normal
            lineHeight: 1.4
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
        }
    }
}
