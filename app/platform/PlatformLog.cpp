/*
 * Defines the logging category for the platform layer's messages.
 */
#include "PlatformLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcPlatform, "koru42.platform")

} // namespace koru42
