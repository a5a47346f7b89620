import QtQuick
import Koru42.Theme
import Koru42.Services
import Koru42.Browse

// The content of the live, movies and series tabs: category chips over one page per category.
Item {
    id: view
    // The MediaKind name: "live", "movie" or "series".
    property string kind: "live"
}
