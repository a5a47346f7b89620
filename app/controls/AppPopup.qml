import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// A modal route over the interface (dialogs and sheets): dims what is behind, takes the focus, and
// closes through the back intent like every route.
Popup {
    id: popup

    modal: true
    focus: true
    // Escape arrives as the back intent (BackAction), which closes the topmost route.
    closePolicy: Popup.CloseOnPressOutside
    parent: T.Overlay.overlay

    T.Overlay.modal: Rectangle { color: Theme.modalScrim }
    // Kept inside the window whatever its content measures.
    margins: 0

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }

    // From the moment it starts to show: a back press during the enter transition closes it too.
    onAboutToShow: BackAction.push(popup)
    onClosed: BackAction.remove(popup)
    Component.onDestruction: BackAction.remove(popup)
}
