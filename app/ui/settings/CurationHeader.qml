import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Settings

// The bar over a curation screen: back, the title with the count line, and the switch between
// hiding entries and ordering them.
Item {
    id: header

    property string title: ""
    property ListCount count: null
    property bool orderMode: false

    signal back()
    signal orderModeToggled()

    implicitHeight: 52

    // The screen starts with the focus on its back button, so the remote can go on from there.
    function focusBack() {
        backButton.forceActiveFocus()
    }
    // Leaving the order mode by the back key takes away the row that had the focus: it goes to the
    // switch that brings the mode back.
    function focusModeButton() {
        modeButton.forceActiveFocus()
    }

    IconCircleButton {
        id: backButton
        objectName: "backButton"
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        icon: "arrowBack"
        tooltip: qsTr("Zurück")
        onClicked: header.back()
    }
    ListTitle {
        x: backButton.x + backButton.width + 12
        width: modeButton.x - x - 12
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        count: header.count
    }
    IconCircleButton {
        id: modeButton
        objectName: "orderModeButton"
        x: parent.width - width - 16
        anchors.verticalCenter: parent.verticalCenter
        icon: header.orderMode ? "check" : "pencil"
        tooltip: header.orderMode ? qsTr("Fertig") : qsTr("Reihenfolge ändern")
        selected: header.orderMode
        onClicked: header.orderModeToggled()
    }
}
