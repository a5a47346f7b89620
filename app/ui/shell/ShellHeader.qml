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

// The top bar: power button, brand logo, tab buttons and action buttons. Its layout follows its
// width: from 900 with the logo and wide gaps, from 700 with scrolling tabs, from 440 in one row
// with even tabs, below that in two rows.
Item {
    id: header

    property string currentTab: AppTab.live
    // Tab → the control that stands for it (tab pills, search and settings buttons).
    property var tabNodes: ({})

    signal select(string tab)
    signal toast(string text)

    readonly property bool twoRows: width < 440
    readonly property bool wide: width >= 900
    readonly property bool scrollingTabs: width >= 700
    readonly property string layoutName: twoRows ? "twoRows" : wide ? "wide" : scrollingTabs ? "scrolling" : "even"
    readonly property real outerGap: wide ? 24 : 12

    implicitHeight: (twoRows ? 56 + 6 + 40 + 8 : 56) + 1

    FocusRegion {
        id: region
        label: "header"
        anchors.fill: parent

        // One row: gap, power, logo (or a gap), tabs, gap, actions, gap.
        Item {
            visible: !header.twoRows
            width: parent.width
            height: 56

            PowerButton {
                id: power1
                objectName: "powerButton"
                x: header.outerGap
                onQuitConfirmed: ServiceScope.services.quit()
                anchors.verticalCenter: parent.verticalCenter
            }
            BrandLogo {
                id: logo1
                visible: header.wide
                x: power1.x + power1.width + 16
                anchors.verticalCenter: parent.verticalCenter
            }
            Loader {
                id: tabsOneRow
                active: !header.twoRows
                x: header.wide ? logo1.x + logo1.implicitWidth + 16 : power1.x + power1.width + 8
                width: Math.max(0, actions1.x - 8 - x)
                height: item ? item.implicitHeight : 0
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: TabRow {
                    currentTab: header.currentTab
                    scrolling: header.scrollingTabs
                    tabNodes: header.tabNodes
                    onSelect: (tab) => header.select(tab)
                }
            }
            Loader {
                id: actions1
                active: !header.twoRows
                x: parent.width - header.outerGap - width
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: HeaderActions {
                    currentTab: header.currentTab
                    tabNodes: header.tabNodes
                    onSelect: (tab) => header.select(tab)
                    onToast: (text) => header.toast(text)
                }
            }
        }

        // Two rows: power, logo scaled to fit, actions; below them the even tabs.
        Item {
            visible: header.twoRows
            width: parent.width
            height: parent.height - 1

            PowerButton {
                id: power2
                objectName: "powerButton"
                x: 12
                onQuitConfirmed: ServiceScope.services.quit()
                y: 8
            }
            Item {
                id: logoBox
                x: power2.x + power2.width + 12
                width: Math.max(0, actions2.x - 8 - x)
                height: 56
                clip: true
                BrandLogo {
                    id: logo2
                    anchors.verticalCenter: parent.verticalCenter
                    transformOrigin: Item.Left
                    scale: Math.min(1, logoBox.width / Math.max(1, implicitWidth))
                }
            }
            Loader {
                id: actions2
                active: header.twoRows
                x: parent.width - 12 - width
                y: 8
                sourceComponent: HeaderActions {
                    currentTab: header.currentTab
                    tabNodes: header.tabNodes
                    onSelect: (tab) => header.select(tab)
                    onToast: (text) => header.toast(text)
                }
            }
            Loader {
                active: header.twoRows
                x: 12
                y: 56 + 6
                width: parent.width - 24
                height: 40
                sourceComponent: TabRow {
                    currentTab: header.currentTab
                    scrolling: false
                    tabNodes: header.tabNodes
                    onSelect: (tab) => header.select(tab)
                }
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.surfaceRaised
    }
}
