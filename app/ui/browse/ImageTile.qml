import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Browse

// One tile of the items grid: the picture (a loading box until its page arrives) with the ring
// around it and the star over its corner, and below it the caption. Small live tiles are the
// picture alone. A row of the grid gives it its entry (null while the entry's page loads).
TvFocusable {
    id: tile

    property int position: 0
    property var item: null
    property Item itemsView: null

    readonly property bool present: item !== null && item !== undefined
    readonly property bool favorite: present && itemsView.isFavorite(item)
    // How far the user got (0–1), or undefined for entries not started.
    readonly property var watchedShare: present ? itemsView.watchedShares[item.itemKey] : undefined
    readonly property bool _captioned: !itemsView.smallLive
    readonly property real _starSize: itemsView.smallLive ? 16 : (itemsView.large ? 20 : 15)
    // The star's own padding (4) is laid over the edge distance.
    readonly property real _starInset: itemsView.smallLive ? 1 : 2

    objectName: "tile" + position
    pressable: present
    showRing: false
    focusedScale: 1.04
    borderRadius: Theme.tileRadius
    label: present ? item.name : ""
    onActivated: itemsView.open(item, position)

    Item {
        id: picture
        width: parent.width
        height: tile.itemsView.pictureHeight

        LoadingTile {
            anchors.fill: parent
            visible: !tile.present
            radius: Theme.tileRadius
        }
        MediaImage {
            anchors.fill: parent
            visible: tile.present
            url: tile.present ? tile.item.logoUrl : null
            name: tile.present ? tile.item.name : ""
            logo: tile.itemsView.live
            hold: tile.itemsView.scrollingFast
            radius: Theme.tileRadius
            fontSize: tile.itemsView.smallLive ? 13 : tile.itemsView.captionSize + 1
        }
        // How far the user got: a thin bar along the picture's foot.
        Rectangle {
            objectName: "watchedBar"
            visible: tile.watchedShare !== undefined
            x: Theme.tileRadius
            y: parent.height - height - 6
            width: parent.width - 2 * Theme.tileRadius
            height: 3
            radius: height / 2
            color: Theme.track
            Rectangle {
                objectName: "watchedPart"
                width: parent.width * Math.max(0, Math.min(1, tile.watchedShare || 0))
                height: parent.height
                radius: parent.radius
                color: Theme.primary
            }
        }
        FocusRing {
            visible: tile.highlighted
            borderRadius: Theme.tileRadius
            ringColor: Theme.text
        }
        FavoriteToggleStar {
            objectName: "star"
            visible: tile.present
            x: parent.width - width + 4 - tile._starInset
            y: tile._starInset - 4
            size: tile._starSize
            item: tile.present ? tile.item : null
            isFavorite: tile.favorite
            onToggled: (entry) => tile.itemsView.toggleFavorite(entry)
        }
    }

    Text {
        textFormat: Text.PlainText
        visible: tile._captioned
        y: picture.height + 5
        width: parent.width
        text: tile.present ? tile.item.name : ""
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: tile.itemsView.captionSize * tile.itemsView.textScale
        font.weight: Font.DemiBold
        lineHeight: 1.3
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
