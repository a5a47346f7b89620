import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Settings

// Above a curation list: the filter field, the three-way sort button and the buttons that hide or
// show every listed entry. The owner keeps filter and sort; the toolbar reports what the user asks.
Item {
    id: toolbar

    // Taken once, when the toolbar is built.
    property string filter: ""
    property int sort: ListSort.Provider
    readonly property alias field: field

    // The trimmed text, after every change.
    signal filterEdited(string text)
    // The next order of the cycle.
    signal sortRequested(int sort)
    signal allOff()
    signal allOn()

    implicitHeight: 56

    Component.onCompleted: field.text = toolbar.filter

    Row {
        id: row
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TvTextField {
            id: field
            objectName: "filterField"
            width: row.width - sortButton.width - offButton.width - onButton.width - 3 * row.spacing
            anchors.verticalCenter: parent.verticalCenter
            boxHeight: 36
            leadingIcon: "search"
            hint: qsTr("Filtern, z. B. HD, RAW, TR:")
            clearable: true
            clearLabel: qsTr("Filter leeren")
            last: true
            onTextChanged: toolbar.filterEdited(text.trim())
            Component.onCompleted: inputItem.font.pixelSize = 15
        }
        IconCircleButton {
            id: sortButton
            objectName: "sortButton"
            anchors.verticalCenter: parent.verticalCenter
            diameter: 36
            icon: "sort"
            shortText: ListSort.shortText(toolbar.sort)
            selected: toolbar.sort !== ListSort.Provider
            tooltip: qsTr("Sortierung") + ": " + qsTr(ListSort.label(toolbar.sort))
            onClicked: toolbar.sortRequested(ListSort.next(toolbar.sort))
        }
        PillButton {
            id: offButton
            objectName: "allOffButton"
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            filled: true
            text: qsTr("Alle aus")
            onClicked: toolbar.allOff()
        }
        PillButton {
            id: onButton
            objectName: "allOnButton"
            anchors.verticalCenter: parent.verticalCenter
            compact: true
            filled: true
            text: qsTr("Alle an")
            onClicked: toolbar.allOn()
        }
    }
}
