import QtQuick
import QtQuick.Window
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// One star: gold with a gloss on its upper half when `filled`, else hollow with a white outline
// (and a dark fill when `dark`, so it stays visible on light pictures). Painted once per look and
// size (image://star) and shared by every star that looks the same.
Image {
    id: star

    property bool filled: false
    property real strokeWidth: 1
    property bool dark: false

    function _hex(c) {
        const part = (v) => ("0" + Math.round(v * 255).toString(16)).slice(-2)
        return part(c.a) + part(c.r) + part(c.g) + part(c.b)
    }
    readonly property real _ratio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1

    source: width > 0 ? "image://star/" + [
        filled ? 1 : 0, (strokeWidth * _ratio).toFixed(2),
        _hex(dark ? Theme.starDarkFill : Theme.starLightFill),
        _hex(Theme.starGold0), _hex(Theme.starGold35), _hex(Theme.starGold70), _hex(Theme.starGold100),
        _hex(Theme.starStroke), _hex(Theme.white), _hex(Theme.starGlossTop), _hex(Theme.starGlossBottom)
    ].join("/") : ""
    sourceSize: Qt.size(Math.ceil(width * _ratio), Math.ceil(height * _ratio))
    smooth: true
}
