import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Marks a favourite where no toggle is offered.
StarPainter {
    property real size: 16
    width: size
    height: size
    filled: true
    strokeWidth: 0.8
    dark: false
}
