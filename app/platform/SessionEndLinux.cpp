#ifndef _WIN32

#include "PlatformLog.h"
#include "SessionEnd.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace koru42 {

namespace {

// The write end of the self-pipe. A signal handler may do next to nothing (no locks, no allocation, no
// Qt), so it writes the signal's number here and the UI thread's notifier does the rest.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signal) {
    const int savedErrno = errno;
    const char byte = char(signal);
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

void quitOnSessionEnd(std::function<void()> quit) {
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcPlatform) << "session end: no signal pipe; SIGTERM ends the program without saving";
        return;
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(quit)] {
        char bytes[16];
        bool any = false;
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0)
            any = true;
        // Several signals in a row still mean one quit.
        static bool quitting = false;
        if (any && !quitting) {
            quitting = true;
            quit();
        }
    });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND: a second signal of the same kind finds the default action again, so an impatient
    // Ctrl+C or a repeated kill still ends a quit that hangs.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace koru42

#endif
