// The koru42 program, for the tests that end a playing process: the real services over the store named
// first on the command line, the module's own session-end hookup and teardown, and the film with the
// item key named second playing from its catalog address. While it plays, it prints "position <seconds>"
// lines, so the test knows how far it got. With "window" third, the main window is shown as the program
// shows it, and lines on standard input act on it as a user would: "close" (the window's close button or
// Alt+F4: the window system's close request) and "escape" (Escape pressed again and again).

#include "AppServices.h"
#include "Entry.h"
#include "MpvPlayer.h"
#include "Playback.h"
#include "QmlModules.h"
#include "Store.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <string_view>
#include <unistd.h>

using namespace koru42;

namespace {

QWindow* mainWindow() {
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible())
            return window;
    }
    return nullptr;
}

void pressEscape(QWindow* window) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QGuiApplication::sendEvent(window, &release);
}

void actOnCommands() {
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(input, &QSocketNotifier::activated, input, [input] {
        char buffer[64];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (n <= 0) {
            input->setEnabled(false);
            return;
        }
        const QByteArray command = QByteArray(buffer, n).trimmed();
        QWindow* window = mainWindow();
        if (!window) {
            std::fprintf(stderr, "quit probe: no window\n");
            return;
        }
        if (command == "close") {
            window->close();
        } else if (command == "escape") {
            // Back step by step, as a user leaving the program does: up to the tab bar, to the live tab,
            // out of the player, out of the program.
            auto* presses = new QTimer(QCoreApplication::instance());
            QObject::connect(presses, &QTimer::timeout, presses, [presses] {
                if (QWindow* shown = mainWindow())
                    pressEscape(shown);
                else
                    presses->stop();
            });
            presses->start(120);
        }
    });
}

QCoro::Task<void> playFilm(QString databasePath, QString itemKey, ServicesSlot running, bool window) {
    AppServices* services = nullptr;
    std::optional<MediaItem> item;
    try {
        auto starting = AppServices::start(databasePath, {{"vo", "null"}, {"ao", "null"}});
        services = co_await starting;
        *running = services;
        if (window)
            showMainWindow(services);
        else
            closeOnQuit(services, nullptr);
        auto finding = services->store()->catalog().itemByKey(itemKey);
        item = co_await finding;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quit probe: %s\n", error.what());
    }
    if (!item) {
        QCoreApplication::exit(3);
        co_return;
    }
    auto playing = services->playback()->playMovie(*item, std::chrono::milliseconds(0));
    co_await playing;
    auto* report = new QTimer(services);
    QObject::connect(report, &QTimer::timeout, services, [services] {
        if (services->playback()->hasPlayer())
            std::printf("position %.3f\n", services->playback()->player()->position());
        std::fflush(stdout);
    });
    report->start(100);
    if (window)
        actOnCommands();
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const bool window = argc == 4 && std::string_view(argv[3]) == "window";
    if (argc != 3 && !window) {
        std::fprintf(stderr, "usage: quit-probe <database> <item key> [window]\n");
        return 2;
    }
    useQmlModules();
    playFilm(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), quitWithTheSystem(), window);
    return app.exec();
}
