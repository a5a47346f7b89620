#include "QmlModules.h"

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
Q_IMPORT_QML_PLUGIN(Koru42_ShellPlugin)

namespace koru42 {

void useQmlModules() {}

} // namespace koru42
