import QtQuick
import Koru42.Theme
import Koru42.Services
import Koru42.Settings

// What the screens that hide and order entries share: the header with back, title, count and the
// mode switch; the back key, which leaves the order mode first and then the screen; the session that
// tells the catalog screens about a change. The screen's own content fills the space below the header.
FocusScope {
    id: frame

    // The settings screen closes the sub-screen.
    signal closeRequested()

    property string title: ""
    property bool orderMode: false
    readonly property var services: ServiceScope.services
    readonly property bool changed: curationSession.changed
    readonly property alias count: listCount
    readonly property alias session: curationSession
    default property alias contentData: body.data

    CurationSession {
        id: curationSession
        revision: frame.services.revision
    }
    ListCount {
        id: listCount
    }

    Component.onCompleted: {
        services.back.add(frame, () => {
            if (frame.orderMode) {
                frame.orderMode = false
                header.focusModeButton()
            } else
                frame.closeRequested()
            return true
        })
        Qt.callLater(header.focusBack)
    }
    Component.onDestruction: services.back.removeOf(frame)

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    CurationHeader {
        id: header
        width: parent.width
        title: frame.title
        count: listCount
        orderMode: frame.orderMode
        onBack: frame.closeRequested()
        onOrderModeToggled: frame.orderMode = !frame.orderMode
    }

    Item {
        id: body
        y: header.height
        width: parent.width
        height: parent.height - y
    }
}
