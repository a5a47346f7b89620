import QtQuick
import QtQuick.Shapes
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// One star: gold with a gloss on its upper half when `filled`, else hollow with a white outline
// (and a dark fill when `dark`, so it stays visible on light pictures).
Item {
    id: star

    property bool filled: false
    property real strokeWidth: 1
    property bool dark: false

    // The closed star outline for a box of w × h: ten points, the first straight up, centred a
    // little below the middle so that the star looks centred.
    function starPath(w, h) {
        const r = w / 2
        const cx = r
        const cy = 0.53 * h
        let path = ""
        for (let i = 0; i < 10; ++i) {
            const radius = i % 2 === 0 ? r : 0.45 * r
            const a = i * Math.PI / 5 - Math.PI / 2
            path += (i === 0 ? "M " : " L ") + (cx + radius * Math.cos(a)).toFixed(3) + " "
                    + (cy + radius * Math.sin(a)).toFixed(3)
        }
        return path + " Z"
    }
    readonly property string _path: starPath(width, height)

    // Drawn at four times the size and filtered down for smooth edges.
    layer.enabled: true
    layer.textureSize: Qt.size(Math.ceil(width * 4), Math.ceil(height * 4))
    layer.mipmap: true
    layer.smooth: true

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: "transparent"
            fillColor: star.filled ? Theme.black : (star.dark ? Theme.starDarkFill : Theme.starLightFill)
            fillGradient: star.filled ? gold : null
            PathSvg { path: star._path }
        }
    }
    LinearGradient {
        id: gold
        x1: 0; y1: 0
        x2: star.width; y2: star.height
        GradientStop { position: 0.0; color: Theme.starGold0 }
        GradientStop { position: 0.35; color: Theme.starGold35 }
        GradientStop { position: 0.7; color: Theme.starGold70 }
        GradientStop { position: 1.0; color: Theme.starGold100 }
    }
    // The gloss: the outline again with a fading white, clipped to the upper half.
    Item {
        visible: star.filled
        width: star.width
        height: star.height * 0.5
        clip: true
        Shape {
            width: star.width
            height: star.height
            ShapePath {
                strokeColor: "transparent"
                fillGradient: LinearGradient {
                    x1: 0; y1: 0
                    x2: 0; y2: star.height
                    GradientStop { position: 0.0; color: Theme.starGlossTop }
                    GradientStop { position: 1.0; color: Theme.starGlossBottom }
                }
                PathSvg { path: star._path }
            }
        }
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: star.filled ? Theme.starStroke : Theme.white
            strokeWidth: star.strokeWidth
            fillColor: "transparent"
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: star._path }
        }
    }
}
