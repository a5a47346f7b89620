import QtQuick
import Koru42

// Marks a favourite where no toggle is offered.
StarPainter {
    property real size: 16
    width: size
    height: size
    filled: true
    strokeWidth: 0.8
    dark: false
}
