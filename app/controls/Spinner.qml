import QtQuick
import QtQuick.Shapes
import Koru42.Theme

// A turning arc while something is being loaded.
Item {
    id: spinner
    width: 28
    height: 28
    Shape {
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.primary
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 14
                centerY: 14
                radiusX: 12
                radiusY: 12
                startAngle: 0
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
