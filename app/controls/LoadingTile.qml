import QtQuick
import Koru42.Theme
import Koru42.Focus
import Koru42.L10n
import Koru42.Controls

// Stands in for an entry whose page has not arrived yet.
Rectangle {
    radius: 12
    color: Theme.surface
}
