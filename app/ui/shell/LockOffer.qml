import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.Controls
import Koru42.L10n
import Koru42.Services

// Offers the adult categories an import brought for locking, all in one question, once: a yes locks
// them (after the PIN, set first when there is none), a no or Back leaves them open and they are not
// offered again. It waits while `allowed` is false (full-screen playback, a page over the shell).
Item {
    id: offer

    readonly property var services: ServiceScope.services
    property bool allowed: false
    readonly property var categories: services ? services.locks.offer : []
    readonly property alias dialog: dialog

    function _names() {
        const names = []
        for (const category of categories)
            names.push("• " + category.name)
        return names.join("\n")
    }
    function _maybeShow() {
        if (allowed && categories.length > 0 && !dialog.visible)
            dialog.open()
    }
    onAllowedChanged: Qt.callLater(_maybeShow)
    onCategoriesChanged: Qt.callLater(_maybeShow)

    ConfirmDialog {
        id: dialog
        objectName: "lockOfferDialog"
        title: qsTr("Diese Kategorien sperren?")
        text: offer._names() + "\n\n"
              + qsTr("Ihre Namen deuten auf Inhalte für Erwachsene. Gesperrte Kategorien öffnen sich nur mit der PIN.")
        cancelText: qsTr("Nicht sperren")
        confirmText: qsTr("Sperren")
        onAnswered: (confirmed) => offer.services.locks.answerOffer(confirmed ? offer.categories : [])
    }
}
