/*
 * Imports the static plugin of each application QML module so that each registers when linked, and
 * adds to Koru42.Services the enum meta-objects of C++ layers that have no QML of their own.
 */
#include "QmlModules.h"

#include "DeviceKind.h"
#include "ViewSettings.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Koru42_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_L10nPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Koru42_FocusPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_PlayerPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Koru42_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Koru42_BrowsePlugin)
Q_IMPORT_QML_PLUGIN(Koru42_GuidePlugin)
Q_IMPORT_QML_PLUGIN(Koru42_ShellPlugin)

namespace koru42 {

void useQmlModules() {
    // The enums of the lower layers, which know nothing of QML: View.LargeTiles, View.Az, Device.Tv …
    static const bool registered = [] {
        const char* const uri = "Koru42.Services";
        qmlRegisterUncreatableMetaObject(view::staticMetaObject, uri, 1, 0, "View", "values only");
        qmlRegisterUncreatableMetaObject(device::staticMetaObject, uri, 1, 0, "Device", "values only");
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace koru42
