/*
 * Defines the player views' logging category that the header declares.
 */
#include "PlayerViewLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcPlayerView, "koru42.playerview")

} // namespace koru42
