import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player
import Koru42.Update
import Koru42.Settings
import Koru42.Shell

// The tab buttons of the header. Even: the four pills share the width in the compact style.
// Scrolling: the pills at their natural width in a row that scrolls sideways.
Item {
    id: tabs

    property string currentTab: AppTab.live
    property bool scrolling: false
    property var tabNodes: ({})

    signal select(string tab)

    implicitHeight: scrolling ? 56 : 40

    // Inline components do not see this file's ids: the row is handed in as `owner`.
    component TabPill: PillButton {
        required property string tab
        required property Item owner
        objectName: "nav-" + tab
        text: qsTr(AppTab.label(tab))
        selected: owner.currentTab === tab
        autofocus: tab === AppTab.live
        onClicked: owner.select(tab)
        Component.onCompleted: owner.tabNodes[tab] = this
        Component.onDestruction: if (owner.tabNodes[tab] === this) delete owner.tabNodes[tab]
    }

    Loader {
        anchors.fill: parent
        sourceComponent: tabs.scrolling ? scrollingRow : evenRow
    }

    Component {
        id: evenRow
        Row {
            Repeater {
                model: AppTab.tabRow
                Item {
                    required property string modelData
                    width: tabs.width / 4
                    height: 40
                    TabPill {
                        tab: parent.modelData
                        owner: tabs
                        anchors.fill: parent
                        anchors.leftMargin: 2
                        anchors.rightMargin: 2
                        compact: true
                    }
                }
            }
        }
    }

    Component {
        id: scrollingRow
        Item {
            Flickable {
                id: flick
                anchors.fill: parent
                contentWidth: row.width + 8
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: row
                    x: 4
                    y: 8
                    spacing: 6
                    Repeater {
                        model: AppTab.tabRow
                        TabPill {
                            required property string modelData
                            tab: modelData
                            owner: tabs
                        }
                    }
                }
            }
            HorizontalWheelScroll {
                flickable: flick
            }
        }
    }
}
