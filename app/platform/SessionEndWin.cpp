#ifdef _WIN32

#include "SessionEnd.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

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
        // Sent to every top-level window; wParam FALSE means the session goes on after all.
        if (msg->message != WM_ENDSESSION || msg->wParam == FALSE || handled_)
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

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { quitOnce(); }, Qt::QueuedConnection);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // After close, log-off and shut-down the system ends the process once this returns; holding it lets
    // the quit finish, and the process ends by itself when main returns.
    Sleep(10000);
    return TRUE;
}

} // namespace

void quitOnSessionEnd(std::function<void()> quit) {
    if (g_quit)
        return;
    g_quit = new std::function<void()>(std::move(quit));
    QCoreApplication::instance()->installNativeEventFilter(new EndSessionFilter);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

} // namespace koru42

#endif
