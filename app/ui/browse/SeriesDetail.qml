import QtQuick
import Koru42.Theme
import Koru42.Services
import Koru42.Browse

// The seasons and episodes of one series, shown by catalog, favourites and search in place of their
// content. `item` is the series' entry as item sources give it.
Item {
    id: detail
    property var item: null
    // The owner hides the detail.
    signal back()
}
