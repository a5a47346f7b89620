import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// The content of the search tab: a name across live channels, films and series. The last search
// (its text, its hits and the kind filter) outlives the screen. A series without a stream of its
// own opens its detail over the search, which stays alive underneath with its field, hits and
// scroll position.
Item {
    id: view

    readonly property var services: ServiceScope.services
    readonly property alias searchModel: search
    readonly property alias searchField: field
    // The series whose detail is shown over the search (its entry map), or null.
    property var openSeries: null
    readonly property bool tooShort: field.text.trim().length < 2

    // Plays the hit, or opens the detail of a series that has no stream of its own.
    function openHit(entry) {
        if (entry.kind !== "series" || entry.streamUrl)
            services.plays.play(entry, undefined, view)
        else
            openSeries = entry
    }
    function closeSeries() {
        openSeries = null
        // Back where the user left: the row that opened the series, else the field.
        const row = hitList.currentItem ? hitList.currentItem.focusTarget : null
        if (row)
            row.forceActiveFocus()
        else
            field.forceInputFocus()
    }

    SearchModel {
        id: search
        catalog: view.services.catalog
        memory: SearchMemory
    }

    // Typing searches after a pause; submitting searches at once.
    Timer {
        id: debounce
        interval: 250
        onTriggered: search.run(field.text)
    }

    Component.onCompleted: field.text = SearchMemory.lastQuery

    // The lock opened or closed, or the catalog changed: the hits are found again.
    Connections {
        target: view.services.revision
        function onChanged() {
            if (!view.tooShort)
                search.rerun()
        }
    }

    // The field takes the keyboard once the screen is on screen.
    Connections {
        id: firstFrame
        target: view.Window.window
        function onFrameSwapped() {
            firstFrame.enabled = false
            if (view.openSeries === null)
                field.forceInputFocus()
        }
    }

    Item {
        id: searchColumn
        anchors.fill: parent
        visible: view.openSeries === null
        enabled: visible

        TvTextField {
            id: field
            objectName: "searchField"
            x: 16
            y: 12
            width: parent.width - 32
            hint: qsTr("Sender, Film oder Serie suchen")
            leadingIcon: "search"
            clearable: true
            last: true
            // Down reaches the first chip (there are chips whenever there are hits).
            nextBelow: chips.visible ? allChip : null
            onTextEdited: debounce.restart()
            onAccepted: {
                debounce.stop()
                search.run(field.text)
            }
            onCleared: {
                debounce.stop()
                search.run("")
            }
        }

        // The kind filter; counts are of all hits, kinds without hits have no chip.
        Flickable {
            id: chips
            objectName: "filterChips"
            anchors.top: field.bottom
            anchors.topMargin: 8
            width: parent.width
            height: visible ? chipRow.height + 8 : 0
            visible: search.counts.all > 0 || search.lockedCount > 0
            contentWidth: chipRow.width + 32
            contentHeight: chipRow.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Row {
                id: chipRow
                x: 16
                spacing: 6
                topPadding: 3
                bottomPadding: 3

                FilterChip {
                    id: allChip
                    objectName: "chip-all"
                    text: qsTr("Alle") + " " + search.counts.all
                    label: qsTr("Alle")
                    selected: search.kindFilter === ""
                    onActivated: search.kindFilter = ""
                }
                Repeater {
                    model: ["live", "movie", "series"]
                    FilterChip {
                        required property string modelData
                        objectName: "chip-" + modelData
                        visible: search.counts[modelData] > 0
                        label: modelData === "live" ? qsTr("Live-TV") : modelData === "movie" ? qsTr("Filme") : qsTr("Serien")
                        text: label + " " + search.counts[modelData]
                        selected: search.kindFilter === modelData
                        onActivated: search.kindFilter = modelData
                    }
                }
                // Hits the parental lock leaves out: counted, and shown after the PIN.
                FilterChip {
                    objectName: "chip-locked"
                    visible: search.lockedCount > 0
                    label: qsTr("Gesperrt")
                    text: L10n.fill(qsTr("{n} gesperrt – mit PIN zeigen"), { n: search.lockedCount })
                    onActivated: view.services.parentalPin.whenOpen(() => search.rerun())
                }
            }
        }
        HorizontalWheelScroll {
            flickable: chips
        }

        ThinProgress {
            id: progress
            objectName: "searchProgress"
            anchors.top: chips.visible ? chips.bottom : field.bottom
            anchors.topMargin: chips.visible ? 0 : 8
            width: parent.width
            visible: search.busy && !view.tooShort
        }

        Item {
            id: results
            anchors.top: progress.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            Text {
                id: hint
                objectName: "searchHint"
                textFormat: Text.PlainText
                anchors.fill: parent
                anchors.margins: 32
                visible: view.tooShort || search.counts.all === 0
                text: view.tooShort ? qsTr("Mindestens zwei Buchstaben eingeben.")
                                    : search.busy ? "" : qsTr("Nichts gefunden.")
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 15
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
            }

            ListView {
                id: hitList
                objectName: "searchHits"
                anchors.fill: parent
                visible: !hint.visible
                clip: true
                topMargin: 4
                bottomMargin: 24
                spacing: Theme.sheetRowGap
                boundsBehavior: Flickable.StopAtBounds
                model: search.hits
                delegate: HitRow {
                    width: hitList.width
                    onOpened: (entry) => view.openHit(entry)
                    onCurrent: hitList.currentIndex = index
                }
            }
        }
    }

    Loader {
        id: seriesLoader
        anchors.fill: parent
        active: view.openSeries !== null
        sourceComponent: SeriesDetail {
            objectName: "seriesDetail"
            item: view.openSeries
            onBack: view.closeSeries()
        }
    }

    // A chip of the kind filter: light when chosen.
    component FilterChip: TvFocusable {
        id: chip
        property string text: ""
        property bool selected: false

        implicitWidth: chipText.implicitWidth + 24
        implicitHeight: chipText.implicitHeight + 12
        borderRadius: Theme.focusRingRadius
        ringColor: Theme.text

        Rectangle {
            anchors.fill: parent
            radius: 20
            color: chip.selected ? Theme.text : chip.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken
        }
        Text {
            id: chipText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: chip.text
            color: chip.selected ? Theme.textOnPrimary : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }

    // A thin bar without a known end while a search runs.
    component ThinProgress: Item {
        id: bar
        height: 2
        clip: true
        Rectangle {
            anchors.fill: parent
            color: Theme.trackFaint
        }
        Rectangle {
            id: runner
            width: bar.width * 0.3
            height: bar.height
            color: Theme.primary
            NumberAnimation on x {
                from: -runner.width
                to: bar.width
                duration: 1100
                loops: Animation.Infinite
                running: bar.visible
            }
        }
    }

    // One hit: picture, name, kind (and "ausgeblendet" for a hidden entry), and the star.
    component HitRow: Item {
        id: hitRow
        required property int index
        required property var item
        required property string kind
        required property bool hidden
        required property string name
        required property var logoUrl
        required property string itemKey
        readonly property alias focusTarget: rowFocus
        readonly property var services: ServiceScope.services
        readonly property bool desktop: services.deviceKind === Device.Desktop
        readonly property string kindText: kind === "series" ? qsTr("Serie") : kind === "movie" ? qsTr("Film") : qsTr("Live-TV")
        readonly property color kindColor: kind === "series" ? Theme.kindSeries : kind === "movie" ? Theme.kindMovie : Theme.kindLive

        signal opened(var entry)
        signal current()

        height: (Theme.sheetRowPitch - Theme.sheetRowGap)

        TvFocusable {
            id: rowFocus
            objectName: "hitRow"
            x: 16
            width: parent.width - 32
            height: parent.height
            borderRadius: Theme.focusRingRadius
            label: hitRow.name + ", " + hitRow.kindText
            onActivated: hitRow.opened(hitRow.item)
            onActiveFocusChanged: if (activeFocus) hitRow.current()

            Rectangle {
                anchors.fill: parent
                radius: Theme.rowRadius
                color: rowFocus.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken
            }

            MediaImage {
                id: picture
                x: 6
                anchors.verticalCenter: parent.verticalCenter
                width: hitRow.kind === "live" ? 56 : 30
                height: 42
                url: hitRow.logoUrl
                name: hitRow.name
                logo: hitRow.kind === "live"
                radius: 4
                fontSize: 8
            }

            Column {
                anchors.left: picture.right
                anchors.leftMargin: 10
                anchors.right: trailing.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    objectName: "hitName"
                    textFormat: Text.PlainText
                    width: parent.width
                    text: hitRow.name
                    color: hitRow.hidden ? Theme.textDim : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Row {
                    spacing: 8
                    Text {
                        objectName: "hitKind"
                        textFormat: Text.PlainText
                        text: hitRow.kindText
                        color: hitRow.kindColor
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                        font.bold: true
                    }
                    Text {
                        objectName: "hitHidden"
                        textFormat: Text.PlainText
                        visible: hitRow.hidden
                        text: qsTr("ausgeblendet")
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 10
                    }
                }
            }

            Item {
                id: trailing
                anchors.right: parent.right
                anchors.rightMargin: 8 - 4
                anchors.verticalCenter: parent.verticalCenter
                width: 24
                height: 24

                FavoriteToggleStar {
                    objectName: "hitStar"
                    visible: hitRow.desktop
                    anchors.centerIn: parent
                    item: hitRow.item
                    size: 16
                    isFavorite: {
                        hitRow.services.favorites.count
                        return hitRow.services.favorites.contains(hitRow.itemKey)
                    }
                    onToggled: (entry) => hitRow.services.favorites.toggle(entry)
                }
                FavoriteBadge {
                    visible: !hitRow.desktop && hitRow.services.favorites.contains(hitRow.itemKey)
                    anchors.centerIn: parent
                    size: 16
                }
            }
        }
    }
}
