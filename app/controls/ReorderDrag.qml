import QtQuick
import Koru42.Theme

// Dragging rows of one height to another place in a vertical list. A row's handle calls begin() on
// the press, follow() as the pointer moves and end() on the release: the row follows the pointer
// (`offset`), the rows it passes stand aside (`shiftOf`) so a gap shows where it would land, and
// near the list's top or bottom edge the list scrolls on, so a row can go anywhere in a long list.
// The dragged row is made the list's current one: the list keeps that row built while it scrolls
// out of sight, so its handle keeps the pointer.
QtObject {
    id: reorder

    property ListView list: null
    // A row's height plus the list's spacing.
    property real pitch: 1
    property int count: 0

    // The row picked up, or -1.
    readonly property int from: _from
    readonly property bool active: _from >= 0
    // How far the row has moved in the list's content, scrolling included.
    readonly property real offset: active && list ? _pointerY + list.contentY - _startY : 0
    // Where it would land if dropped now.
    readonly property int to: active ? Math.max(0, Math.min(count - 1, _from + Math.round(offset / pitch))) : -1

    // The drop, when it lands elsewhere.
    signal moveRequested(int from, int to)

    property int _from: -1
    // The pointer in the list's coordinates, and in its content at the press.
    property real _pointerY: 0
    property real _startY: 0

    function begin(index, pointerY) {
        if (!list)
            return
        _pointerY = pointerY
        _startY = pointerY + list.contentY
        list.currentIndex = index
        _from = index
    }
    function follow(pointerY) {
        _pointerY = pointerY
    }
    function end(drop) {
        const from = _from
        const to = reorder.to
        // Rows go back to their places before the move rebuilds them.
        _from = -1
        if (drop && from >= 0 && to !== from)
            moveRequested(from, to)
    }
    // How far the row at `index` stands aside: the rows between the dragged row and its landing
    // place close up behind it, which opens the gap at the landing place.
    function shiftOf(index) {
        if (!active || index === _from)
            return 0
        if (_from < to && index > _from && index <= to)
            return -pitch
        if (to < _from && index >= to && index < _from)
            return pitch
        return 0
    }

    // The scroll speed (pixels per second) while the pointer is in an edge band: deeper in the band,
    // faster. The distance goes by the time passed, so a busy machine scrolls as far.
    readonly property real _edge: list ? Math.min(Theme.dragScrollEdge, list.height / 4) : 0
    readonly property real _speed: {
        if (!active || !list || _edge <= 0)
            return 0
        if (_pointerY < _edge)
            return -Theme.dragScrollSpeed * Math.min(1, (_edge - _pointerY) / _edge)
        if (_pointerY > list.height - _edge)
            return Theme.dragScrollSpeed * Math.min(1, (_pointerY - list.height + _edge) / _edge)
        return 0
    }
    property double _lastStep: 0
    on_SpeedChanged: _lastStep = Date.now()
    property Timer _scroller: Timer {
        interval: 16
        repeat: true
        running: reorder._speed !== 0
        onTriggered: {
            const now = Date.now()
            const seconds = Math.min(0.1, (now - reorder._lastStep) / 1000)
            reorder._lastStep = now
            const f = reorder.list
            const minY = f.originY - f.topMargin
            const maxY = Math.max(minY, f.originY + f.contentHeight + f.bottomMargin - f.height)
            f.contentY = Math.max(minY, Math.min(maxY, f.contentY + reorder._speed * seconds))
        }
    }
}
