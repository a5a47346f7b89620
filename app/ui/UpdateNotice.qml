import QtQuick
import Koru42

// Stands in for the shell while a mandatory update is announced: the update panel, centred, at most
// 480 wide, scrollable when the window is too low. Nothing else is reachable.
Rectangle {
    id: notice

    property var info: null

    color: Theme.background

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, frame.height + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Item {
            id: frame
            width: Math.min(480, flick.width - 64)
            height: content.height
            x: (flick.width - width) / 2
            y: Math.max(32, (flick.height - height) / 2)

            // The update panel goes here: UpdateContent { info: notice.info; onLater: null }.
            Column {
                id: content
                width: parent.width
                spacing: 12
                BrandLogo {
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Text {
                    width: parent.width
                    text: L10n.fill(qsTr("Update erforderlich: Version {v}"),
                                    { v: notice.info && notice.info.version ? notice.info.version : "" })
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                }
            }
        }
    }
}
