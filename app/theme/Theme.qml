pragma Singleton
import QtQuick

// The one dark look of the interface. Screens take their colours from here.
QtObject {
    readonly property string fontFamily: "Inter"
    readonly property string brandFontFamily: "Space Grotesk"

    readonly property color background: "#0A0C10"
    readonly property color primary: "#3DB8FF"
    readonly property color textOnPrimary: "#0A0C10"
    readonly property color secondary: "#8FD6FF"
    readonly property color textOnSecondary: "#000000"
    readonly property color error: "#E5484D"
    readonly property color textOnError: "#000000"
    readonly property color surface: "#151922"
    readonly property color textOnSurface: "#F2F4F8"
    readonly property color text: "#F2F4F8"

    readonly property color dialogBackground: "#151922"
    readonly property real dialogRadius: 12
    readonly property color snackBackground: "#1E2330"
    readonly property color snackText: "#F2F4F8"
    readonly property real snackFontSize: 14

    // Theme changes animate linearly over this time.
    readonly property int themeAnimationMs: 200
}
