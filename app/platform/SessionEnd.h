#pragma once

#include <functional>

namespace koru42 {

// Hands the system's request to end the program to `quit`, on the UI thread, so that it ends the way the
// power button ends it (playback stopped and its position saved, the store closed, exit status 0):
// Linux: SIGTERM (logout, kill, a service manager), SIGINT (Ctrl+C) and SIGHUP (the terminal closed);
// Windows: the end of the session and the console's close, log-off and shut-down events.
// `quit` must end the event loop when it is done; it runs once however often the system asks. On Linux
// a second signal of the same kind ends the process at once, so a quit that hangs can still be cut
// short. Call once, after the application object exists.
void quitOnSessionEnd(std::function<void()> quit);

} // namespace koru42
