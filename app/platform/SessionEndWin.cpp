#ifdef _WIN32

#include "SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "WinProcess.h"
#include "WinWindow.h"

#include <windows.h>

namespace koru42 {

namespace {

// Set once on the UI thread before any handler can fire; used on the UI thread only.
std::function<void()>* g_quit = nullptr;

void quitOnce() {
    static bool quitting = false;
    if (quitting || !g_quit)
        return;
    quitting = true;
    (*g_quit)();
}

// Windows may end the process as soon as WM_ENDSESSION has been answered, so the answer waits until the
// quit has stopped playback (its position written), within the few seconds the system grants. Qt's own
// handling of the message follows and emits aboutToQuit, where the services and the store are closed.
class EndSessionFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        // Sent to every top-level window.
        if (!win32::isSessionEnd(msg->message, msg->wParam) || handled_)
            return false;
        handled_ = true;
        QEventLoop waiting;
        QTimer::singleShot(4000, &waiting, &QEventLoop::quit);
        quitOnce();
        // The quit ends with QCoreApplication::exit, which ends this loop as well (at once, if it
        // already has).
        waiting.exec();
        return false;
    }

private:
    bool handled_ = false;
};

// Runs on a thread the system starts for the console event: hands the quit to the UI thread.
void quitFromConsole() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { quitOnce(); }, Qt::QueuedConnection);
}

} // namespace

void quitOnSessionEnd(std::function<void()> quit) {
    if (g_quit)
        return;
    g_quit = new std::function<void()>(std::move(quit));
    QCoreApplication::instance()->installNativeEventFilter(new EndSessionFilter);
    // After a close, log-off or shut-down the system ends the process once the handler returns; ten
    // seconds let the quit finish, and the process ends by itself when main returns.
    win32::onConsoleEnd(quitFromConsole, 10000);
}

} // namespace koru42

#endif
