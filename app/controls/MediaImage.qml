import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// A channel logo or a poster from the provider's address, with the name tile while it loads or
// when it cannot be shown. Pictures are decoded at the shown width, so that grids of hundreds of
// logos stay small in memory.
Item {
    id: media

    property var url: null
    property string name: ""
    property bool logo: false
    property real radius: 0
    property real fontSize: 13
    // While true a new address waits (with a bare name tile) and a shown picture stays: lists hold
    // their pictures while scrolling fast, so that entries flying past ask for none. The name waits
    // too: nobody reads it at that speed, and laying out the names of every tile that flies past
    // took most of the frame.
    property bool hold: false

    property var _shownUrl: null
    function _follow() {
        _shownUrl = hold && url !== _shownUrl ? null : url
    }
    onUrlChanged: _follow()
    onHoldChanged: _follow()
    Component.onCompleted: _follow()

    readonly property bool _remote: typeof _shownUrl === "string" && _shownUrl.startsWith("http")
    readonly property real _w: width > 0 ? width : 300
    readonly property int decodeWidth: Math.max(32, Math.min(800, Math.round(_w * Screen.devicePixelRatio)))
    readonly property bool ready: loader.item !== null && loader.item.status === Image.Ready

    NameTile {
        objectName: "nameTile"
        anchors.fill: parent
        visible: !media.ready
        name: media.hold ? "" : media.name
        fontSize: media.fontSize
        radius: media.radius
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: media._remote
        opacity: media.ready ? 1 : 0
        sourceComponent: media.logo ? logoPicture : posterPicture
    }

    Component {
        id: logoPicture
        AdaptiveLogo {
            objectName: "adaptiveLogo"
            url: media._shownUrl
            source: media._shownUrl
            sourceSize.width: media.decodeWidth
            inset: media._w >= 80 ? 0.12 * media._w : 6
            radius: media.radius
        }
    }
    Component {
        id: posterPicture
        Image {
            source: media._shownUrl
            sourceSize.width: media.decodeWidth
            fillMode: Image.PreserveAspectCrop
            clip: true
            // Clipped to the corner radius with smooth edges; only a picture that is there needs the
            // offscreen layer (a grid of failing addresses would otherwise hold one per tile).
            layer.enabled: media.radius > 0 && status === Image.Ready
            layer.effect: ShaderEffect {
                property vector2d size: Qt.vector2d(width, height)
                property real radius: media.radius
                fragmentShader: "qrc:/shaders/RoundedCorners.frag.qsb"
            }
            asynchronous: true
            smooth: true
        }
    }
}
