import QtQuick
import Koru42.Theme
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The area below the embedded player: the guide of the channel that plays, the past programme that
// plays from its archive, the details of the film,
// or the episodes of the series; a hint while nothing plays. Each title gets a panel of its own
// (made anew, so it fetches anew), and panels change with a short cross-fade.
Item {
    id: info

    // Time between two guide fetches while a channel plays.
    property int guideRefreshInterval: 60000
    // The panel shown now (the one fading out is not counted).
    property Item current: null
    readonly property alias identity: chooser.identity

    PlayerInfoModel {
        id: chooser
        playback: ServiceScope.services.playback
        onIdentityChanged: info._show()
    }
    Component.onCompleted: _show()

    function _show() {
        if (current && current.identity === chooser.identity)
            return
        if (current)
            current.leave()
        const kind = chooser.panel
        const content = kind === "epg" ? guidePanel : kind === "catchup" ? catchupPanel : kind === "vod" ? filmPanel
                      : kind === "series" ? episodesPanel : hintPanel
        const holder = frame.createObject(info, {
            objectName: "infoPanel-" + (chooser.identity !== "" ? chooser.identity : "hint"),
            identity: chooser.identity
        })
        const about = kind === "epg" || kind === "catchup" || kind === "vod" ? { itemId: chooser.itemId } : {}
        holder.panel = content.createObject(holder, about)
        current = holder
    }

    // One panel in its fade: in when made, out (and gone) when the next one comes.
    Component {
        id: frame
        Item {
            id: holder
            property string identity: ""
            property Item panel: null
            property bool leaving: false
            anchors.fill: parent
            opacity: 0
            enabled: !leaving

            function leave() {
                leaving = true
                fadeIn.stop()
                fadeOut.start()
            }

            NumberAnimation on opacity {
                id: fadeIn
                to: 1
                duration: 200
            }
            NumberAnimation {
                id: fadeOut
                target: holder
                property: "opacity"
                to: 0
                duration: 200
                onFinished: holder.destroy()
            }
        }
    }

    Component {
        id: hintPanel
        InfoHint {
            anchors.fill: parent
            text: qsTr("Hier erscheinen Programm, Schauspieler oder Folgen – je nachdem, was läuft.")
        }
    }
    Component {
        id: guidePanel
        GuidePanel {
            anchors.fill: parent
            refreshInterval: info.guideRefreshInterval
        }
    }
    Component {
        id: catchupPanel
        CatchupPanel {
            anchors.fill: parent
        }
    }
    Component {
        id: filmPanel
        FilmPanel {
            anchors.fill: parent
        }
    }
    Component {
        id: episodesPanel
        EpisodesPanel {
            anchors.fill: parent
        }
    }
}
