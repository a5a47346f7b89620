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

    // Shades of the dark look used by several controls.
    readonly property color white: "#FFFFFF"
    readonly property color black: "#000000"
    readonly property color textSoft: "#C3CAD6"      // body text of panels, pill labels
    readonly property color textMuted: "#9AA3B2"     // captions and secondary lines
    readonly property color textDim: "#6F7A8C"       // placeholders, hints, inactive labels
    readonly property color outline: "#2A303D"       // hairlines around fields, tips and strips
    readonly property color surfaceRaised: "#1E2330" // tool tips, focused pills, header rule
    readonly property color surfaceSunken: "#11141B" // big buttons at rest
    readonly property color surfaceFocused: "#26324A" // big buttons with the focus
    readonly property color track: "#3A4150"         // progress tracks
    readonly property color trackFaint: Qt.rgba(1, 1, 1, 0.12)
    readonly property color modalScrim: "#99000000"
    readonly property color errorTint: Qt.rgba(0.898, 0.282, 0.302, 0.14)
    readonly property color primaryTint: Qt.rgba(0.239, 0.722, 1, 0.12)
    readonly property color primaryOutline: Qt.rgba(0.239, 0.722, 1, 0.6)
    readonly property color scrollArrowBackground: Qt.rgba(0x22 / 255, 0x28 / 255, 0x33 / 255, 0.9)
    readonly property color subtitleBackground: Qt.rgba(0, 0, 0, 2 / 3)
    readonly property color nameTileBackground: "#1E2A3B"
    readonly property color nameTileText: "#DDE6F3"
    readonly property color logoPlateFallback: "#8E97A6"

    // The favourite star: a gold gradient with a gloss, or a faint outline when not a favourite.
    readonly property color starGold0: "#FFF3B0"
    readonly property color starGold35: "#F7C948"
    readonly property color starGold70: "#D9952B"
    readonly property color starGold100: "#FFE38A"
    readonly property color starStroke: "#B57A1C"
    readonly property color starDarkFill: Qt.rgba(0, 0, 0, 0.4)
    readonly property color starLightFill: Qt.rgba(1, 1, 1, 0.039)
    readonly property color starGlossTop: Qt.rgba(1, 1, 1, 0.749)
    readonly property color starGlossBottom: Qt.rgba(1, 1, 1, 0)

    // Lists, tiles and sheets of the browsing screens.
    readonly property real gridPadding: 16   // left and right of grids and lists
    readonly property real tileRadius: 12
    readonly property real rowRadius: 8
    readonly property real sheetRowPitch: 52   // one row of a sheet's pick list, gap included
    readonly property real sheetRowGap: 4
    readonly property real editorRowHeight: 52
    readonly property real chipBarHeight: 56
    readonly property real chipFadeWidth: 28
    // The parental lock's place beside a curation row's switch, and its icon.
    readonly property real curationLockWidth: 44
    readonly property real curationLockIconSize: 18
    readonly property real emptyTextSize: 15
    readonly property int pageSlideMs: 220
    readonly property int chipRevealMs: 200
    // Dragging a row to reorder: the band at a list's top and bottom edge that scrolls it, its
    // fastest scroll in pixels per second (at the edge and beyond), and how fast rows stand aside.
    readonly property real dragScrollEdge: 56
    readonly property real dragScrollSpeed: 1400
    readonly property int dragGapMs: 120

    // The programme grid: a channel's row, the channel column (narrow windows take less), the width of
    // an hour, the time scale's height, the cells' colours and the line at now.
    readonly property real guideRowHeight: 56
    readonly property real guideChannelWidth: 210
    readonly property real guideHourWidth: 320
    readonly property real guideScaleHeight: 30
    readonly property color guideCell: "#171C26"
    readonly property color guideCellRunning: "#1F2838"
    readonly property color guideCellPast: "#12161E"
    readonly property color guideNowLine: "#E53935"

    // The player: full screen and its controls come and go over this time.
    readonly property int playerFadeMs: 150

    // The kind labels of mixed lists (search hits).
    readonly property color kindLive: "#E53935"
    readonly property color kindMovie: "#3DB8FF"
    readonly property color kindSeries: "#B388FF"
    readonly property real focusRingRadius: 12

    // Theme changes animate linearly over this time.
    readonly property int themeAnimationMs: 200
}
