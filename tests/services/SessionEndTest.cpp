#include "PlayerFixture.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

using namespace koru42;
using namespace koru42::test;

// Every way out of a playing program goes the normal way: the film's position at that moment is in the
// history and the exit status is 0, not a signal's. Ended by the system (logout, kill, Ctrl+C) with or
// without the window, or by the user in the window: its close button or Alt+F4 (the window system's
// close request), or Escape until the program is left.
TEST(SessionEnd, EveryWayOutSavesThePositionOfThePlayingFilm) {
    const auto signal = [](int number) {
        return [number](QProcess& probe) { ::kill(pid_t(probe.processId()), number); };
    };
    const auto say = [](const char* command) {
        return [command](QProcess& probe) { probe.write(QByteArray(command) + '\n'); };
    };
    const struct {
        const char* label;
        bool window;
        std::function<void(QProcess&)> leave;
    } cases[] = {
        {"SIGTERM", false, signal(SIGTERM)},
        {"SIGINT", false, signal(SIGINT)},
        {"SIGTERM with the window", true, signal(SIGTERM)},
        {"SIGHUP with the window", true, signal(SIGHUP)},
        {"the window's close request", true, say("close")},
        {"Escape until the program is left", true, say("escape")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PlayerFixture f;
        QProcess probe;
        probe.setProgram(QStringLiteral(KORU42_QUIT_PROBE));
        QStringList arguments{f.store.path(), QStringLiteral("movie|m1")};
        if (c.window)
            arguments << QStringLiteral("window");
        probe.setArguments(arguments);
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (!c.window)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start();
        ASSERT_TRUE(probe.waitForStarted());

        static const QRegularExpression line(QStringLiteral(R"(position ([0-9.]+))"));
        double reached = 0;
        const auto readPositions = [&] {
            while (probe.canReadLine()) {
                const auto match = line.match(QString::fromUtf8(probe.readLine()));
                if (match.hasMatch())
                    reached = match.captured(1).toDouble();
            }
        };
        // Far enough into the film that the periodic save (every five seconds) has not stored it yet.
        const bool playing = waitUntil(
            [&] {
                readPositions();
                return reached >= 2.0 || probe.state() == QProcess::NotRunning;
            },
            30000);
        ASSERT_TRUE(playing && reached >= 2.0) << "the film did not play; reached " << reached;

        c.leave(probe);
        ASSERT_TRUE(waitUntil(
            [&] {
                readPositions();
                return probe.state() == QProcess::NotRunning;
            },
            15000));
        readPositions();
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0);

        // The last position printed came before the quit: the saved one is at least that far, and not
        // a whole report interval and a stop later.
        const std::optional<HistoryEntry> history =
            await(f.db().userLists().historyFor(QStringLiteral("movie|m1")));
        ASSERT_TRUE(history.has_value());
        EXPECT_GE(history->positionMs, qint64(reached * 1000) - 50);
        EXPECT_LT(history->positionMs, qint64(reached * 1000) + 2000);
    }
}
