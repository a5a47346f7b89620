import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls

// A row of pills, one per page of a swipeable list of pages. The pill of the page shown is selected;
// reveal() brings it to 40 % of the row's width, as far as the row allows. The mouse wheel and, where
// shown, the page arrows scroll the row; arrows move the focus from pill to pill, not the row.
Item {
    id: selector

    property var model: null
    property int currentIndex: 0
    // The pill's text for an entry of the model.
    property var labelOf: (entry) => ""
    // The Icon name shown before the pill's text for an entry of the model; empty for none.
    property var iconOf: (entry) => ""
    // Object names: the row's list, its arrows, and each pill (pillName + index).
    property alias listName: pills.objectName
    property alias arrowsName: arrows.objectName
    property string pillName: "pill"
    property bool compact: false
    property real pillY: 0
    property real endMargin: 16
    property bool showArrows: true
    // The row runs out under a fade at its end (clicks pass through it).
    property bool fadeEnd: false
    readonly property alias list: pills

    signal pageRequested(int index)

    function reveal(animated) {
        revealAnimation.stop()
        const before = pills.contentX
        pills.positionViewAtIndex(currentIndex, ListView.Contain)
        const pill = pills.itemAtIndex(currentIndex)
        if (!pill) {
            pills.contentX = before
            return
        }
        // Read before scrolling back: moving the row may release the pill.
        const target = range.clampX(pill.x + pill.width / 2 - 0.4 * pills.width)
        if (!animated) {
            pills.contentX = target
            return
        }
        pills.contentX = before
        revealAnimation.to = target
        revealAnimation.start()
    }

    ListView {
        id: pills
        anchors.fill: parent
        orientation: ListView.Horizontal
        leftMargin: 16
        rightMargin: selector.endMargin
        spacing: 6
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Arrows move the focus from pill to pill (and out of the row at its ends).
        keyNavigationEnabled: false
        model: selector.model
        delegate: PillButton {
            required property int index
            required property var modelData
            objectName: selector.pillName + index
            y: selector.pillY
            compact: selector.compact
            filled: true
            text: selector.labelOf(modelData)
            icon: selector.iconOf(modelData)
            selected: index === selector.currentIndex
            onClicked: selector.pageRequested(index)
        }
        ScrollRange {
            id: range
            flickable: pills
        }
        NumberAnimation {
            id: revealAnimation
            target: pills
            property: "contentX"
            duration: Theme.chipRevealMs
            easing.type: Easing.OutCubic
        }
    }
    HorizontalWheelScroll {
        flickable: pills
    }
    Rectangle {
        visible: selector.fadeEnd
        x: pills.width - width
        width: Theme.chipFadeWidth
        height: pills.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.background }
        }
    }
    HorizontalScrollArrows {
        id: arrows
        visible: selector.showArrows
        flickable: pills
    }
}
