import QtQuick
import QtQuick.Controls.Basic
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Player

// The controls over the picture: the title with the star at the top, play/pause in the middle, and
// at the bottom the seek bar (or the LIVE badge), the restart of a running programme from the archive,
// the buttons of the player's sheets,
// picture-in-picture and the full-screen switch. The owner shows and hides them; every use
// restarts their auto-hide through `used`.
Item {
    id: controls

    property var playback: null
    property var engine: null
    property bool fullscreen: false
    property var services: ServiceScope.services
    readonly property bool live: playback !== null && playback.kind === "live"
    readonly property bool episode: playback !== null && playback.kind === "episode"
    readonly property bool paused: engine !== null && engine.paused
    readonly property var entry: playback !== null ? playback.currentItem : null
    property alias playButton: playButton

    signal used()
    signal fullscreenToggled()
    // The tracks sheet; the episodes or channel sheet.
    signal tracksRequested()
    signal listRequested()
    signal pictureInPictureRequested()

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.6) }
            GradientStop { position: 0.3; color: "transparent" }
            GradientStop { position: 0.6; color: "transparent" }
            GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.7) }
        }
    }

    Row {
        id: top
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8
        RoundIcon {
            visible: controls.fullscreen
            objectName: "backButton"
            icon: "arrowBack"
            label: qsTr("Zurück")
            onActivated: controls.fullscreenToggled()
        }
        Text {
            textFormat: Text.PlainText
            width: top.width - (controls.fullscreen ? 48 : 0) - (star.visible ? star.width + 8 : 0)
                   - (lockButton.visible ? lockButton.width + 8 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: controls.playback ? controls.playback.title : ""
            color: Theme.white
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        FavoriteToggleStar {
            id: star
            objectName: "playerStar"
            visible: controls.entry !== null && controls.entry !== undefined
            anchors.verticalCenter: parent.verticalCenter
            size: 24
            item: visible ? controls.entry : null
            isFavorite: visible && controls.services !== null && controls.services.favorites.count >= 0
                        && controls.services.favorites.contains(controls.entry.itemKey)
            onToggled: (entry) => controls.services.favorites.toggle(entry)
        }
        // The parental lock of the title playing (a change asks for the PIN).
        RoundIcon {
            id: lockButton
            objectName: "playerLock"
            readonly property bool locked: visible && controls.services.locks.lockedEntriesRevision >= 0
                                           && controls.services.locks.entryLocked(controls.entry.itemKey)
            visible: controls.entry !== null && controls.entry !== undefined && controls.services !== null
            anchors.verticalCenter: parent.verticalCenter
            diameter: 32
            icon: "lock"
            opacity: locked ? 1 : 0.55
            label: locked ? qsTr("Sperre aufheben") : qsTr("Sperren")
            onActivated: controls.services.locks.setEntryLocked(controls.entry.itemKey, !locked)
        }
    }

    RoundIcon {
        id: playButton
        objectName: "playPause"
        anchors.centerIn: parent
        diameter: 56
        icon: controls.paused ? "play" : "pause"
        label: controls.paused ? qsTr("Abspielen") : qsTr("Pause")
        onActivated: {
            if (controls.engine)
                controls.engine.playOrPause()
            controls.used()
        }
    }

    Row {
        id: bottom
        x: 12
        width: parent.width - 24
        height: 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 10
        spacing: 8

        Item {
            width: bottom.width - buttons.width - bottom.spacing
            height: parent.height
            Rectangle {
                objectName: "liveBadge"
                visible: controls.live
                anchors.verticalCenter: parent.verticalCenter
                width: liveText.implicitWidth + 12
                height: liveText.implicitHeight + 6
                radius: 4
                color: Theme.kindLive
                Text {
                    id: liveText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: qsTr("LIVE")
                    color: Theme.white
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.bold: true
                }
            }
            SeekBar {
                visible: !controls.live
                anchors.fill: parent
                engine: controls.engine
                onUsed: controls.used()
                onSeekRequested: (ms) => controls.services.plays.seekTo(ms)
            }
        }
        Row {
            id: buttons
            spacing: 8
            RoundIcon {
                objectName: "tracksButton"
                visible: !controls.live
                icon: "subtitles"
                label: qsTr("Sprache und Untertitel")
                onActivated: controls.tracksRequested()
            }
            RoundIcon {
                objectName: "episodesButton"
                visible: controls.episode
                icon: "episodes"
                label: qsTr("Folgen")
                onActivated: controls.listRequested()
            }
            RoundIcon {
                objectName: "restartButton"
                visible: controls.playback !== null && controls.playback.canRestart
                icon: "replay"
                label: qsTr("Sendung von vorn")
                onActivated: {
                    controls.services.plays.restartProgramme()
                    controls.used()
                }
            }
            RoundIcon {
                objectName: "channelsButton"
                visible: controls.live
                icon: "channelList"
                label: qsTr("Sender")
                onActivated: controls.listRequested()
            }
            RoundIcon {
                id: pipButton
                objectName: "pipButton"
                visible: controls.services !== null && controls.services.pip.available
                icon: "pictureInPicture"
                label: qsTr("Bild-im-Bild")
                onActivated: controls.pictureInPictureRequested()
            }
            RoundIcon {
                id: fullscreenButton
                objectName: "fullscreenButton"
                icon: controls.fullscreen ? "fullscreenExit" : "fullscreen"
                label: controls.fullscreen ? qsTr("Vollbild beenden") : qsTr("Vollbild")
                onActivated: controls.fullscreenToggled()
            }
        }
    }
}
