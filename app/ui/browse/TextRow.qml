import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// One row of the items list: the number (channel number or position), the name and the star.
// The row's extent includes a gap of 3 below the box.
TvFocusable {
    id: row

    required property int index
    required property var item
    required property bool loading
    property Item itemsView: null

    readonly property bool present: !loading && item !== null && item !== undefined
    readonly property string number: itemsView.rowNumber(present ? item : null, index)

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
            Text {
                textFormat: Text.PlainText
                width: parent.width - x - (star.visible ? star.width + 4 : 0)
                anchors.verticalCenter: parent.verticalCenter
                text: row.present ? row.item.name : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14 * row.itemsView.textScale
                font.weight: Font.Medium
                elide: Text.ElideRight
                maximumLineCount: 1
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
