/*
 * Defines the playback logging category named koru42.playback.
 */
#include "PlaybackLog.h"

namespace koru42 {

Q_LOGGING_CATEGORY(lcPlayback, "koru42.playback")

} // namespace koru42
