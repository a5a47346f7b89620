import QtQuick
import Koru42.Theme
import Koru42.Services
import Koru42.Browse

// The content of the search tab: a name across live channels, films and series.
Item {
    id: view
}
