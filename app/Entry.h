#pragma once

#include <QPointer>
#include <QStringList>

#include <memory>

class QObject;

namespace koru42 {

// The application module's one entry. The host creates the GUI application, calls this and runs the
// event loop; start-up continues asynchronously and ends the loop with exit code 1 if it fails.
// The arguments are passed on as given and not interpreted.
void startApplication(const QStringList& arguments);

class AppServices;

// How the program ends, installed by startApplication; separate so that a test program without a window
// ends the same way. The system's request to end it (SIGTERM/SIGINT/SIGHUP, the end of a Windows
// session) runs the quit of the services put into the returned slot once they exist: playback stops
// and saves its position, then the event loop ends with status 0; before that it just ends the loop.
// When the application quits, `services` (the store with it, after its queued writes) and `engine`
// are deleted.
using ServicesSlot = std::shared_ptr<QPointer<AppServices>>;
ServicesSlot quitWithTheSystem();
void closeOnQuit(AppServices* services, QObject* engine);

// Shows the main window over started services. Every way out of the window (Escape at the top, its
// close button, Alt+F4, the power button) goes through the services' quit, like the system's request.
void showMainWindow(AppServices* services);

} // namespace koru42
