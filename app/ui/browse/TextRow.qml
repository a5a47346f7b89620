import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// One row of the items list: the number (channel number or position), the name and the star; a live
// channel with a guide shows the programme running now and its progress under the name.
// The row's extent includes a gap of 3 below the box.
TvFocusable {
    id: row

    required property int index
    required property var item
    required property bool loading
    property Item itemsView: null

    readonly property bool present: !loading && item !== null && item !== undefined
    readonly property string number: itemsView.rowNumber(present ? item : null, index)
    // {title, progress} of what runs now, or an empty map; re-read whenever programmes arrive.
    readonly property var programme: present && itemsView.programmeLines
                                     ? (itemsView.programmes.revision, itemsView.programmes.programmeOf(item.id))
                                     : ({})
    readonly property bool hasProgramme: programme.title !== undefined

    objectName: "row" + index
    pressable: present
    showRing: false
    borderRadius: Theme.tileRadius
    label: present ? item.name : ""
    onActivated: itemsView.open(item, index)

    Rectangle {
        id: box
        width: parent.width
        height: parent.height - 3
        radius: Theme.rowRadius
        color: row.highlighted ? Theme.surfaceFocused : Theme.surfaceSunken

        Row {
            anchors.fill: parent
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 0

            Text {
                objectName: "number"
                textFormat: Text.PlainText
                visible: row.number !== ""
                width: Math.max(36, implicitWidth) + 10
                anchors.verticalCenter: parent.verticalCenter
                text: row.number
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Column {
                width: parent.width - x - (star.visible ? star.width + 4 : 0)
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: row.present ? row.item.name : ""
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * row.itemsView.textScale
                    font.weight: Font.Medium
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                ProgrammeLine {
                    objectName: "programme"
                    visible: row.hasProgramme
                    width: parent.width
                    title: row.hasProgramme ? row.programme.title : ""
                    progress: row.hasProgramme ? row.programme.progress : -1
                    fontSize: 12 * row.itemsView.textScale
                }
            }
            Item {
                visible: star.visible
                width: 4
                height: 1
            }
            FavoriteToggleStar {
                id: star
                objectName: "star"
                visible: row.present
                anchors.verticalCenter: parent.verticalCenter
                size: 16
                item: row.present ? row.item : null
                isFavorite: row.present && row.itemsView.isFavorite(row.item)
                onToggled: (entry) => row.itemsView.toggleFavorite(entry)
            }
        }
    }
    // The ring surrounds the whole box (not the gap below it).
    FocusRing {
        anchors.fill: box
        visible: row.highlighted
        borderRadius: Theme.rowRadius
        ringColor: Theme.text
    }
}
