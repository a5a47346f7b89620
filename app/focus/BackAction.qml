pragma Singleton
import QtQuick

// Serves the back intent (Escape, Browser Back): the topmost open route (sheet, dialog, page) is
// closed unless its guard refuses; with no route open the root page's guard gets the request.
QtObject {
    id: back

    // Open routes, oldest first. A route is an item with close() and optionally popGuard(), a
    // function that returns false to refuse closing (it may act on the request itself).
    property var _routes: []
    // The root page's guard: called with no route open.
    property var rootGuard: null

    readonly property int depth: _routes.length

    function push(route) {
        if (_routes.indexOf(route) < 0)
            _routes = _routes.concat([route])
    }

    function remove(route) {
        const i = _routes.indexOf(route)
        if (i >= 0) {
            const copy = _routes.slice()
            copy.splice(i, 1)
            _routes = copy
        }
    }

    function invoke() {
        if (_routes.length > 0) {
            const top = _routes[_routes.length - 1]
            if (typeof top.popGuard !== "function" || top.popGuard())
                top.close()
            return
        }
        if (typeof rootGuard === "function")
            rootGuard()
    }
}
