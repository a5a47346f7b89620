import QtQuick
import Koru42.Theme
import Koru42.Services
import Koru42.Browse

// The content of the favourites tab: one page per kind, and the editor that reorders them.
Item {
    id: view
}
