import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// A logo on a plate whose colour contrasts with it: light logos on a dark plate, dark ones on a
// light plate. The plate is measured once per address and run.
Rectangle {
    id: logo

    property string url: ""
    property alias source: picture.source
    property alias sourceSize: picture.sourceSize
    property real inset: 6
    readonly property alias status: picture.status

    property var _plate: LogoPlates.plateFor(url)

    color: _plate ? _plate : Theme.logoPlateFallback
    Behavior on color {
        ColorAnimation { duration: 150 }
    }

    Connections {
        target: LogoPlates
        function onPlateKnown(known) {
            if (known === logo.url)
                logo._plate = LogoPlates.plateFor(logo.url)
        }
    }

    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: logo.inset
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        smooth: true
        mipmap: false
        onStatusChanged: {
            if (status === Image.Ready && !logo._plate)
                LogoPlates.measure(logo.url, sourceSize.width)
        }
    }
}
