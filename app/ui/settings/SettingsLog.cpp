/*
 * Defines the logging category that the settings screens' warnings go to.
 */
#include "SettingsLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcSettings, "koru42.settings")

} // namespace koru42
