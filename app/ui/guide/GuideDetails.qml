import QtQuick
import Koru42.Theme
import Koru42.Controls
import Koru42.L10n

// The top of the guide: the playing channel's picture at the left (the page lends the one video
// surface into `surfaceArea`; without a picture the focused channel's logo and name stand there) and
// the focused programme beside it: channel, title, time, progress, category, episode, description.
Item {
    id: details

    // GuideGridModel.focused.
    property var focused: ({})
    property real now: 0
    property bool narrow: false
    readonly property alias surfaceArea: surface

    function clock(utc) {
        const d = new Date(utc * 1000)
        return ("0" + d.getHours()).slice(-2) + ":" + ("0" + d.getMinutes()).slice(-2)
    }
    readonly property bool hasProgramme: !!focused && focused.state !== "" && focused.state !== undefined

    Rectangle {
        id: picture
        x: 12
        y: 12
        // 16:9, as high as the area allows and at most a little less than half its width.
        width: Math.min((parent.height - 24) * 16 / 9, parent.width * (details.narrow ? 0.45 : 0.42))
        height: width * 9 / 16
        radius: Theme.rowRadius
        color: Theme.black
        clip: true

        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 6
            visible: surface.children.length === 0
            MediaImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 96)
                height: width * 0.6
                url: details.focused && details.focused.logoUrl ? details.focused.logoUrl : null
                name: details.focused && details.focused.channel ? details.focused.channel : ""
                logo: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: details.focused && details.focused.channel ? details.focused.channel : ""
                color: Theme.textSoft
                font.family: Theme.fontFamily
                font.pixelSize: 15
                elide: Text.ElideRight
            }
        }
        Item {
            id: surface
            objectName: "guideVideo"
            anchors.fill: parent
        }
    }

    Column {
        id: texts
        x: picture.x + picture.width + 16
        y: 12
        width: parent.width - x - 16
        height: parent.height - 24
        spacing: 4
        clip: true

        Text {
            objectName: "guideChannelName"
            width: parent.width
            textFormat: Text.PlainText
            text: details.focused && details.focused.channel ? details.focused.channel : ""
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
        Text {
            objectName: "guideTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: details.hasProgramme ? details.focused.title : qsTr("Keine Programmdaten")
            color: details.hasProgramme ? Theme.text : Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: details.narrow ? 17 : 22
            font.weight: Font.Bold
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Row {
            spacing: 8
            visible: details.hasProgramme
            Text {
                objectName: "guideTime"
                textFormat: Text.PlainText
                text: details.hasProgramme ? details.clock(details.focused.start) + "–" + details.clock(details.focused.end) : ""
                color: Theme.textSoft
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Rectangle {
                visible: details.focused && details.focused.state === "running"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(160, texts.width / 3)
                height: 4
                radius: 2
                color: Theme.track
                Rectangle {
                    objectName: "guideProgress"
                    width: parent.width * Math.max(0, Math.min(1, details.focused ? details.focused.progress : 0))
                    height: parent.height
                    radius: 2
                    color: Theme.primary
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: text !== ""
                text: !details.focused ? "" : details.focused.reminder ? qsTr("Erinnerung gesetzt")
                      : details.focused.archive ? qsTr("Im Archiv") : ""
                color: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        Text {
            objectName: "guideMeta"
            width: parent.width
            textFormat: Text.PlainText
            visible: text !== ""
            text: {
                if (!details.hasProgramme)
                    return ""
                const parts = []
                if (details.focused.subTitle)
                    parts.push(details.focused.subTitle)
                if (details.focused.categories)
                    parts.push(details.focused.categories)
                if (details.focused.episode)
                    parts.push(L10n.fill(qsTr("Folge {n}"), {n: details.focused.episode}))
                return parts.join(" · ")
            }
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
            elide: Text.ElideRight
        }
        Text {
            objectName: "guideDescription"
            width: parent.width
            textFormat: Text.PlainText
            text: details.hasProgramme && details.focused.description ? details.focused.description : ""
            color: Theme.textSoft
            font.family: Theme.fontFamily
            font.pixelSize: details.narrow ? 12 : 14
            wrapMode: Text.WordWrap
            maximumLineCount: Math.max(1, Math.floor((texts.height - y) / (font.pixelSize * 1.35)))
            elide: Text.ElideRight
        }
    }
}
