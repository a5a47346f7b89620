import QtQuick
import Koru42.Focus
import Koru42.Services
import Koru42.Player

// Opens the player's pick lists over the player, embedded or full screen: one sheet at a time,
// made when asked and destroyed when closed. Each operation returns a promise that settles when its
// sheet has closed (at once when there is nothing to show); the focus goes back where it was.
Item {
    id: sheets

    property var services: ServiceScope.services
    // The item the sheets belong to (the player slot): entries are played on its behalf.
    property Item screen: parent
    readonly property var playback: services ? services.playback : null
    readonly property string kind: playback ? playback.kind : ""
    // The sheet that is open, or null.
    property var current: null

    function showTracksSheet() {
        return _show(tracksSheet, {})
    }

    function showPlayerListSheet() {
        if (kind === "episode")
            return _show(episodesSheet, {})
        if (kind === "live")
            return _show(channelSheet, {})
        return Promise.resolve()
    }

    function showFavoritesSheet() {
        // A past programme is a channel's: the channel favourites.
        const kinds = { "live": "live", "catchup": "live", "movie": "movie", "episode": "series" }
        return _show(favoritesSheet, { kind: kinds[kind] || "" })
    }

    function _show(component, properties) {
        const window = sheets.Window.window
        if (current !== null || !window)
            return Promise.resolve()
        const back = window.activeFocusItem
        properties.playback = playback
        const sheet = component.createObject(sheets, properties)
        const owner = sheets
        current = sheet
        return new Promise((resolve) => {
            sheet.closed.connect(() => {
                if (owner.current === sheet)
                    owner.current = null
                sheet.destroy()
                // The focus returns to where it was, if that is still shown.
                if (back && back.visible)
                    back.forceActiveFocus(Qt.OtherFocusReason)
                resolve()
            })
            sheet.open()
        })
    }

    property Component tracksSheet: Component {
        TracksSheet {}
    }
    property Component channelSheet: Component {
        ChannelSheet {
            property var playback: null
        }
    }
    property Component episodesSheet: Component {
        EpisodesSheet {}
    }
    property Component favoritesSheet: Component {
        FavoritesSheet {
            property var playback: null
            screen: sheets.screen
        }
    }
}
