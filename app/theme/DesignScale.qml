import QtQuick

// Lays the content out for a fixed design width and scales it to the window on television
// devices; everywhere else the content gets the window's real size.
Item {
    id: scaler
    property bool enabled: false
    property real designWidth: 1280
    default property alias content: box.data

    readonly property bool scaling: enabled && width > 0 && Math.abs(width - designWidth) >= 1
    readonly property real factor: scaling ? width / designWidth : 1
    // The size the content is laid out in.
    readonly property real contentWidth: box.width
    readonly property real contentHeight: box.height

    Item {
        id: box
        width: scaler.scaling ? scaler.designWidth : scaler.width
        height: scaler.scaling ? scaler.height / scaler.factor : scaler.height
        transformOrigin: Item.TopLeft
        scale: scaler.factor
    }
}
