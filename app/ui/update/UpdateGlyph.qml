import QtQuick

// The two line icons of the update panel, drawn so they need no icon font: "update" (a device with an
// arrow into it) and "download" (an arrow onto a tray).
Canvas {
    id: glyph

    property string kind: "update"
    property color color: "#3DB8FF"

    implicitWidth: 22
    implicitHeight: 22
    onColorChanged: requestPaint()
    onKindChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const s = Math.min(width, height) / 24
        ctx.reset()
        ctx.strokeStyle = glyph.color
        ctx.lineWidth = 2 * s
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        ctx.beginPath()
        if (kind === "update") {
            ctx.roundedRect(6 * s, 2 * s, 12 * s, 20 * s, 2 * s, 2 * s)
            ctx.moveTo(12 * s, 7 * s)
            ctx.lineTo(12 * s, 15 * s)
            ctx.moveTo(8.5 * s, 11.5 * s)
            ctx.lineTo(12 * s, 15 * s)
            ctx.lineTo(15.5 * s, 11.5 * s)
        } else {
            ctx.moveTo(12 * s, 3 * s)
            ctx.lineTo(12 * s, 15 * s)
            ctx.moveTo(7 * s, 10 * s)
            ctx.lineTo(12 * s, 15 * s)
            ctx.lineTo(17 * s, 10 * s)
            ctx.moveTo(4 * s, 20 * s)
            ctx.lineTo(20 * s, 20 * s)
        }
        ctx.stroke()
    }
}
