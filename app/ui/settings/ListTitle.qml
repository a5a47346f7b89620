import QtQuick
import Koru42.Theme
import Koru42.Settings

// A curation screen's title with the count line of the list shown under it (nothing while the
// count is empty).
Column {
    id: title

    property string text: ""
    property ListCount count: null

    spacing: 1

    Text {
        textFormat: Text.PlainText
        width: parent.width
        text: title.text
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 17
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "countLine"
        textFormat: Text.PlainText
        width: parent.width
        visible: text !== ""
        text: title.count ? title.count.text : ""
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
