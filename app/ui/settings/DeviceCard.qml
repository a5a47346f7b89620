import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services
import Koru42.Settings

// What the user needs to find this device on the portal: a QR code that opens the portal's login page on
// a phone, the device address, the key the portal assigned, the portal address, and what was detected.
// It loads the device identity itself and follows the portal client, so the QR code, the key and the
// portal address appear as soon as the portal has answered.
Item {
    id: root

    readonly property var portal: ServiceScope.services ? ServiceScope.services.portal : null
    // A deviceIdentity, or undefined while it loads.
    property var identity: portal ? portal.identity : undefined
    // Qt 6.4 loses the fields of a C++ value kept in a `var` property when it is read again later, so
    // the fields are copied out the moment a value arrives.
    readonly property string mac: identity ? identity.mac : ""
    readonly property var device: portal && portal.device
                                  ? {deviceKey: portal.device.deviceKey, portalUrl: portal.device.portalUrl} : null
    readonly property string portalUrl: device ? device.portalUrl : ""
    readonly property bool showsQrCode: mac !== "" && !!device && portalUrl !== ""
    readonly property string loginLink: showsQrCode ? DeviceCardSupport.loginLink(portalUrl, mac, device.deviceKey)
                                                    : ""

    readonly property color captionColor: Theme.textMuted

    implicitWidth: 320
    implicitHeight: content.implicitHeight

    Component.onCompleted: if (portal) portal.loadIdentity()

    // One labelled value: a small grey caption over a larger bold value that can be selected and copied.
    component Value: Column {
        property string caption
        property string value
        width: parent.width
        spacing: 2

        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.caption
            color: root.captionColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        TextEdit {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: TextEdit.Wrap
            text: parent.value
            readOnly: true
            selectByMouse: true
            selectionColor: Theme.primary
            selectedTextColor: Theme.textOnPrimary
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.bold: true
        }
    }

    Column {
        id: content
        width: root.width
        spacing: 14

        Column {
            objectName: "qrCode"
            visible: root.showsQrCode
            width: parent.width
            spacing: 8

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: qr.width + 20
                height: qr.height + 20
                radius: 12
                color: Theme.white

                QrCodeImage {
                    id: qr
                    objectName: "qrCodeImage"
                    x: 10
                    y: 10
                    width: 168
                    height: 168
                    text: root.loginLink
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Mit dem Handy scannen – direkt im Portal angemeldet")
                color: root.captionColor
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }

        Value {
            objectName: "macValue"
            caption: qsTr("MAC-Adresse")
            value: root.mac !== "" ? root.mac : "…"
        }
        Value {
            objectName: "keyValue"
            caption: qsTr("Geräteschlüssel")
            value: root.device ? root.device.deviceKey : qsTr("noch nicht verbunden")
        }
        Value {
            objectName: "portalValue"
            visible: root.portalUrl !== ""
            caption: qsTr("Portal")
            value: DeviceCardSupport.portalLabel(root.portalUrl)
        }
        Text {
            objectName: "detectedLine"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: qsTr("Erkannt als") + " " + qsTr(DeviceCardSupport.deviceKindLabel(ServiceScope.services ? ServiceScope.services.deviceKind : Device.Desktop)) + " · KORU42 "
                  + DeviceCardSupport.appVersion
            color: root.captionColor
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
