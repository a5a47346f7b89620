import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// A round button of the player: a white icon on a circle that lights up while focused; the label is
// its accessible name and tooltip.
TvFocusable {
    id: button

    property string icon: ""
    property real diameter: 40

    width: diameter
    height: diameter
    borderRadius: diameter / 2
    ringColor: Theme.text

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.highlighted || button.hovered ? Qt.rgba(1, 1, 1, 1 / 3) : "transparent"
    }
    Icon {
        anchors.centerIn: parent
        name: button.icon
        size: button.diameter * 0.6
        color: Theme.white
    }
}
