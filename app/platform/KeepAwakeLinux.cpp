/*
 * Chooses the display keep-awake for Linux. With D-Bus it sends requests to the session's
 * screensaver service; without D-Bus it uses an object that ignores every request. setActive
 * records the wanted state and starts Inhibit or UnInhibit. The Inhibit reply arrives later
 * through the event loop, stores the cookie, and gives it straight back if playback stopped in the
 * meantime.
 */
#ifndef _WIN32

#include "KeepAwake.h"

#ifdef KORU42_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>

#include <optional>
#endif

namespace koru42 {

namespace {

#ifdef KORU42_HAVE_DBUS
// The session's screensaver interface: Inhibit returns a cookie that UnInhibit gives back. Calls are
// asynchronous, so a slow or missing session bus never holds up the interface.
class ScreenSaverInhibit : public KeepAwake {
public:
    // Gives back a cookie that is already held.
    ~ScreenSaverInhibit() override { setActive(false); }

    void setActive(bool active) override {
        if (active == wanted_)
            return;
        wanted_ = active;
        if (active)
            inhibit();
        else
            release();
    }

private:
    static QDBusMessage call(const QString& method) {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"), method);
    }

    void inhibit() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // Without a session bus nothing is asked. While an Inhibit is still pending no second one
        // is sent, and the reply handler checks wanted_ instead.
        if (!bus.isConnected() || pending_)
            return;
        QDBusMessage message = call(QStringLiteral("Inhibit"));
        message << QStringLiteral("KORU42") << QStringLiteral("Video playback");
        pending_ = true;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), &context_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &context_, [this, watcher] {
            pending_ = false;
            QDBusPendingReply<uint> reply = *watcher;
            watcher->deleteLater();
            if (reply.isError())
                return;
            cookie_ = reply.value();
            // Playback stopped while the answer was on its way.
            if (!wanted_)
                release();
        });
    }

    void release() {
        // There is nothing to give back before Inhibit has answered; a later answer is released by
        // the reply handler when wanted_ is false.
        if (!cookie_)
            return;
        QDBusMessage message = call(QStringLiteral("UnInhibit"));
        message << *cookie_;
        // Cleared before sending, so a repeated release does nothing.
        cookie_.reset();
        QDBusConnection::sessionBus().asyncCall(message);
    }

    // Parent of the reply watchers and context of their connections, so neither outlives this
    // object.
    QObject context_;
    bool wanted_ = false;
    bool pending_ = false;
    std::optional<uint> cookie_;
};
#endif

class NoKeepAwake : public KeepAwake {
public:
    void setActive(bool) override {}
};

} // namespace

std::unique_ptr<KeepAwake> createKeepAwake() {
#ifdef KORU42_HAVE_DBUS
    return std::make_unique<ScreenSaverInhibit>();
#else
    return std::make_unique<NoKeepAwake>();
#endif
}

} // namespace koru42

#endif
