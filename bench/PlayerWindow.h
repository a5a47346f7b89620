#pragma once

#include "MpvPlayer.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QSize>
#include <QString>

#include <memory>

class QQuickItem;
class QQuickWindow;

namespace koru42 {
class AppServices;
class VideoSurface;
struct MediaItem;
} // namespace koru42

namespace koru42::bench {

// The application window over a fresh store with a real engine, as the program shows it, and the
// times the scene graph handed its frames to the screen.
class PlayerWindow {
public:
    PlayerWindow() = default;
    PlayerWindow(const PlayerWindow&) = delete;
    PlayerWindow& operator=(const PlayerWindow&) = delete;
    ~PlayerWindow();

    // Starts the services in `directory` with the engine options, loads the shell at `size` and
    // waits until it has drawn; false (with the reason on stderr) when it did not come up.
    bool open(const QString& directory, const EngineOptions& options, QSize size);

    AppServices* services() const { return services_.get(); }
    QQuickWindow* window() const { return window_; }
    // The player slot that is shown (embedded or full screen) and its video surface, once that has
    // drawn more than `frames` video frames; false after the time limit.
    bool waitForPicture(int frames, int limitMs);
    QQuickItem* slot() const { return slot_; }
    VideoSurface* surface() const { return surface_; }
    // Calls a function of the window's root (Main.qml), with one item or none.
    void call(const char* function, QQuickItem* argument = nullptr);

    // Milliseconds since the window opened, on the clock of the frame times.
    double now() const;
    // Frames swapped so far, and the time of each from `from` on (ms on the same clock). The times
    // are taken on the thread that swaps, whichever render loop runs.
    int frames() const;
    QList<double> frameTimesSince(double from) const;

private:
    // Before the engine: the window's last frames may still be swapped while it goes.
    QElapsedTimer clock_;
    mutable QMutex mutex_;
    QList<double> swaps_;
    std::unique_ptr<AppServices> services_;
    QQmlApplicationEngine engine_;
    QQuickWindow* window_ = nullptr;
    QQuickItem* slot_ = nullptr;
    VideoSurface* surface_ = nullptr;
};

// Channels, a film and a series in one playlist of the store, so that the player's lists and panels
// have real rows: "Kanal 1".."Kanal n" numbered from 101 in one live category, each playing its URL.
struct PlayerCatalog {
    QList<qint64> channels;
    qint64 film = 0;
    qint64 series = 0;
};
PlayerCatalog addPlayerCatalog(AppServices& services, const QStringList& channelUrls, const QString& filmUrl);
MediaItem catalogItem(AppServices& services, qint64 id);

} // namespace koru42::bench
