// The koru42 program without its window, for the test that ends a playing process from outside: the real
// services over the store named first on the command line, the module's own session-end hookup and
// teardown, and the film with the item key named second playing from its catalog address. While it
// plays, it prints "position <seconds>" lines, so the test knows how far it got.

#include "AppDatabase.h"
#include "AppServices.h"
#include "Entry.h"
#include "MpvPlayer.h"
#include "Playback.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <cstdio>

using namespace koru42;

namespace {

QCoro::Task<void> playFilm(QString databasePath, QString itemKey, ServicesSlot running) {
    AppServices* services = nullptr;
    std::optional<MediaItem> item;
    try {
        auto starting = AppServices::start(databasePath, {{"vo", "null"}, {"ao", "null"}});
        services = co_await starting;
        *running = services;
        closeOnQuit(services, nullptr);
        auto finding = services->database()->catalog().itemByKey(itemKey);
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
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 3) {
        std::fprintf(stderr, "usage: quit-probe <database> <item key>\n");
        return 2;
    }
    playFilm(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), quitWithTheSystem());
    return app.exec();
}
