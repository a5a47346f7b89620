#include "PlayerFixture.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>

using namespace koru42;
using namespace koru42::test;

// A process playing a film is ended by the system (logout, kill, Ctrl+C): it goes the normal way, so the
// film's position is in the history and the exit status is 0, not the signal's.
TEST(SessionEnd, SignalEndsAPlayingFilmTheNormalWayWithItsPositionSaved) {
    const struct {
        const char* label;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PlayerFixture f;
        QProcess probe;
        probe.setProgram(QStringLiteral(KORU42_QUIT_PROBE));
        probe.setArguments({f.store.path(), QStringLiteral("movie|m1")});
        probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        probe.setProcessEnvironment(environment);
        probe.start();
        ASSERT_TRUE(probe.waitForStarted());

        // Far enough into the film that the periodic save (every five seconds) has not stored it yet.
        static const QRegularExpression line(QStringLiteral(R"(position ([0-9.]+))"));
        double reached = 0;
        const bool playing = waitUntil(
            [&] {
                while (probe.canReadLine()) {
                    const auto match = line.match(QString::fromUtf8(probe.readLine()));
                    if (match.hasMatch())
                        reached = match.captured(1).toDouble();
                }
                return reached >= 2.0 || probe.state() == QProcess::NotRunning;
            },
            20000);
        ASSERT_TRUE(playing && reached >= 2.0) << "the film did not play; reached " << reached;

        ::kill(pid_t(probe.processId()), c.signal);
        ASSERT_TRUE(waitUntil([&] { return probe.state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(probe.exitCode(), 0);

        const std::optional<HistoryEntry> history =
            await(f.db().userLists().historyFor(QStringLiteral("movie|m1")));
        ASSERT_TRUE(history.has_value());
        EXPECT_GE(history->positionMs, qint64(reached * 1000));
        EXPECT_LT(history->positionMs, qint64(reached * 1000) + 5000);
    }
}
