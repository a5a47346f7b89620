import QtQuick
import QtQuick.Shapes
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// The program's line icons, drawn as vector paths on a 24 × 24 grid and scaled to `size`.
Item {
    id: icon

    property string name: ""
    property color color: Theme.text
    property real size: 24
    property real strokeWidth: 2

    readonly property var _paths: ({
        "power": { s: "M12 3 V11.5 M6.6 6.4 A8 8 0 1 0 17.4 6.4" },
        "search": { s: "M17.5 10.5 A7 7 0 1 1 3.5 10.5 A7 7 0 1 1 17.5 10.5 M15.6 15.6 L20.5 20.5" },
        "settings": { s: "M18.94 10.08 L21.69 10.52 L21.69 13.48 L18.94 13.92 L18.26 15.55 L19.89 17.81 L17.81 19.89 L15.55 18.26 L13.92 18.94 L13.48 21.69 L10.52 21.69 L10.08 18.94 L8.45 18.26 L6.19 19.89 L4.11 17.81 L5.74 15.55 L5.06 13.92 L2.31 13.48 L2.31 10.52 L5.06 10.08 L5.74 8.45 L4.11 6.19 L6.19 4.11 L8.45 5.74 L10.08 5.06 L10.52 2.31 L13.48 2.31 L13.92 5.06 L15.55 5.74 L17.81 4.11 L19.89 6.19 L18.26 8.45 Z M15 12 A3 3 0 1 1 9 12 A3 3 0 1 1 15 12" },
        "numberedList": { s: "M11 6 H21 M11 12 H21 M11 18 H21", t: "M3.6 4.4 L5.2 3.4 V8.6 M3.2 10.4 Q4.6 9 6 9.8 Q7.2 10.8 5.6 12.2 L3.2 14.4 H7 M3.2 15.6 H6.6 L4.9 17.6 Q7.1 17.5 7 19.2 Q6.6 21.2 3.2 20.4" },
        "new": { s: "M10 4.5 Q11 12 17.5 13 Q11 14 10 21.5 Q9 14 2.5 13 Q9 12 10 4.5 Z M18.5 2.5 Q19 5 21.5 5.5 Q19 6 18.5 8.5 Q18 6 15.5 5.5 Q18 5 18.5 2.5 Z" },
        "starOutline": { s: "M12 2.8 L14.7 8.6 L21 9.3 L16.3 13.6 L17.6 19.9 L12 16.7 L6.4 19.9 L7.7 13.6 L3 9.3 L9.3 8.6 Z" },
        "pencil": { s: "M4 20 L4.8 16.2 L15.6 5.4 A2.2 2.2 0 0 1 18.6 8.4 L7.8 19.2 Z M13.6 7.4 L16.6 10.4" },
        "check": { s: "M5 12.5 L10 17.5 L19.5 7" },
        "gridLarge": { s: "M4 4 H10.5 V10.5 H4 Z M13.5 4 H20 V10.5 H13.5 Z M4 13.5 H10.5 V20 H4 Z M13.5 13.5 H20 V20 H13.5 Z" },
        "gridSmall": { s: "M3.5 3.5 H7.5 V7.5 H3.5 Z M10 3.5 H14 V7.5 H10 Z M16.5 3.5 H20.5 V7.5 H16.5 Z M3.5 10 H7.5 V14 H3.5 Z M10 10 H14 V14 H10 Z M16.5 10 H20.5 V14 H16.5 Z M3.5 16.5 H7.5 V20.5 H3.5 Z M10 16.5 H14 V20.5 H10 Z M16.5 16.5 H20.5 V20.5 H16.5 Z" },
        "list": { s: "M9 6 H20.5 M9 12 H20.5 M9 18 H20.5 M4 6 H5 M4 12 H5 M4 18 H5" },
        "play": { f: "M7.5 4.5 L19.5 12 L7.5 19.5 Z" },
        "pause": { f: "M6.5 4.5 H10 V19.5 H6.5 Z M14 4.5 H17.5 V19.5 H14 Z" },
        "fullscreen": { s: "M4 9 V4 H9 M15 4 H20 V9 M20 15 V20 H15 M9 20 H4 V15" },
        "fullscreenExit": { s: "M9 4 V9 H4 M20 9 H15 V4 M15 20 V15 H20 M4 15 H9 V20" },
        "subtitles": { s: "M4.5 5 H19.5 Q21 5 21 6.5 V17.5 Q21 19 19.5 19 H4.5 Q3 19 3 17.5 V6.5 Q3 5 4.5 5 Z M6.5 12.5 H10 M12.5 12.5 H17.5 M6.5 15.5 H14 M16.5 15.5 H17.5" },
        "episodes": { s: "M7 3.5 H20.5 V15 M3.5 7 H17 V20.5 H3.5 Z", f: "M8.5 10.5 L13.5 13.75 L8.5 17 Z" },
        "channelList": { s: "M4 6.5 H20 Q21 6.5 21 7.5 V17.5 Q21 18.5 20 18.5 H4 Q3 18.5 3 17.5 V7.5 Q3 6.5 4 6.5 Z M8.5 2.5 L12 6.5 L15.5 2.5 M7 21 H17" },
        "pictureInPicture": { s: "M3 5 H21 V19 H3 Z", f: "M12 11.5 H18.5 V16.5 H12 Z" },
        "openInFull": { s: "M14 4 H20 V10 M20 4 L13.5 10.5 M10 20 H4 V14 M4 20 L10.5 13.5" },
        "replay": { s: "M4.5 12 A7.5 7.5 0 1 0 7.2 6.2 M7.6 2.6 L7.2 6.4 L11 6.9" },
        "playCircle": { s: "M22 12 A10 10 0 1 1 2 12 A10 10 0 1 1 22 12", f: "M9.8 7.8 L16.4 12 L9.8 16.2 Z" },
        "eye": { s: "M2 12 Q12 2.5 22 12 Q12 21.5 2 12 Z M15 12 A3 3 0 1 1 9 12 A3 3 0 1 1 15 12" },
        "eyeOff": { s: "M2 12 Q12 2.5 22 12 Q12 21.5 2 12 Z M15 12 A3 3 0 1 1 9 12 A3 3 0 1 1 15 12 M3.5 3.5 L20.5 20.5" },
        "download": { s: "M12 3.5 V15 M7 10 L12 15 L17 10 M4.5 16.5 V20 H19.5 V16.5" },
        "systemUpdate": { s: "M8 2 H16 Q18 2 18 4 V20 Q18 22 16 22 H8 Q6 22 6 20 V4 Q6 2 8 2 Z M12 6.5 V14.5 M8.5 11 L12 14.5 L15.5 11 M10.5 19 H13.5" },
        "chevronLeft": { s: "M15 5 L8 12 L15 19" },
        "chevronRight": { s: "M9 5 L16 12 L9 19" },
        "bulletList": { s: "M9.5 6 H20.5 M9.5 12 H20.5 M9.5 18 H20.5", f: "M6.2 6 A1.7 1.7 0 1 1 2.8 6 A1.7 1.7 0 1 1 6.2 6 Z M6.2 12 A1.7 1.7 0 1 1 2.8 12 A1.7 1.7 0 1 1 6.2 12 Z M6.2 18 A1.7 1.7 0 1 1 2.8 18 A1.7 1.7 0 1 1 6.2 18 Z" },
        "close": { s: "M6 6 L18 18 M18 6 L6 18" },
        "dragHandle": { s: "M4 8 H20 M4 12 H20 M4 16 H20" },
        "arrowBack": { s: "M19.5 12 H5 M11 5.5 L4.5 12 L11 18.5" },
        "sort": { s: "M7.5 4 V20 M4 16.5 L7.5 20 L11 16.5 M16.5 20 V4 M13 7.5 L16.5 4 L20 7.5" },
        "playlist": { s: "M3.5 6 H16.5 M3.5 11 H16.5 M3.5 16 H11 M14.5 14.5 V20.5 L20 17.5 Z" },
        "more": { f: "M13.7 5 A1.7 1.7 0 1 1 10.3 5 A1.7 1.7 0 1 1 13.7 5 Z M13.7 12 A1.7 1.7 0 1 1 10.3 12 A1.7 1.7 0 1 1 13.7 12 Z M13.7 19 A1.7 1.7 0 1 1 10.3 19 A1.7 1.7 0 1 1 13.7 19 Z" },
        "add": { s: "M12 4.5 V19.5 M4.5 12 H19.5" },
        "guide": { s: "M3.5 5 H20.5 V20 H3.5 Z M3.5 9.5 H20.5 M8 3 V6.5 M16 3 V6.5 M7 13 H11 M13 13 H17 M7 16.5 H14" },
        "bell": { s: "M6 16.5 V11 A6 6 0 0 1 18 11 V16.5 L19.5 18 H4.5 Z M10 20.5 H14" },
        "lock": { s: "M5.5 11 H18.5 V20.5 H5.5 Z M8 11 V7.5 A4 4 0 0 1 16 7.5 V11 M12 14.5 V17" },
        "lockOpen": { s: "M5.5 11 H18.5 V20.5 H5.5 Z M8 11 V7.5 A4 4 0 0 1 15.7 6 M12 14.5 V17" },
        "backspace": { s: "M8.5 5 H20 V19 H8.5 L3 12 Z M11.5 9 L16.5 14.5 M16.5 9 L11.5 14.5" },
        "clock": { s: "M21 12 A9 9 0 1 1 3 12 A9 9 0 1 1 21 12 M12 7 V12 L15.5 14" },
        "tvOff": { s: "M4 6.5 H20 Q21.5 6.5 21.5 8 V17 Q21.5 18.5 20 18.5 H4 Q2.5 18.5 2.5 17 V8 Q2.5 6.5 4 6.5 Z M8.5 2.5 L12 6.5 L15.5 2.5 M8 21.5 H16 M3.5 3.5 L20.5 20.5" },
        "delete": { s: "M4 6.5 H20 M9.5 6.5 V4 H14.5 V6.5 M6 6.5 L7 20.5 H17 L18 6.5 M10 10.5 V16.5 M14 10.5 V16.5" },
        "error": { s: "M21.5 12 A9.5 9.5 0 1 1 2.5 12 A9.5 9.5 0 1 1 21.5 12 M12 7 V13.5", f: "M13.3 16.8 A1.3 1.3 0 1 1 10.7 16.8 A1.3 1.3 0 1 1 13.3 16.8 Z" }
    })
    readonly property var _path: _paths[name] || ({})

    width: size
    height: size
    // Drawn at four times the size and filtered down, so that the lines are smooth at every size
    // without depending on multisampling.
    layer.enabled: true
    layer.textureSize: Qt.size(Math.ceil(width * 4), Math.ceil(height * 4))
    layer.mipmap: true
    layer.smooth: true

    Shape {
        width: 24
        height: 24
        scale: icon.size / 24
        transformOrigin: Item.TopLeft

        ShapePath {
            strokeColor: icon._path.s ? icon.color : "transparent"
            strokeWidth: icon.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon._path.s || "" }
        }
        // Fine details (the digits of the numbered list) in a thinner line.
        ShapePath {
            strokeColor: icon._path.t ? icon.color : "transparent"
            strokeWidth: icon.strokeWidth * 0.75
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: icon._path.t || "" }
        }
        ShapePath {
            strokeColor: "transparent"
            fillColor: icon._path.f ? icon.color : "transparent"
            PathSvg { path: icon._path.f || "" }
        }
    }
}
