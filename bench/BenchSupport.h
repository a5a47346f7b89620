#pragma once

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QCommandLineParser;
class QQuickItem;

namespace koru42::bench {

// Parses a subcommand's arguments; args[0] is the name usage texts show ("koru42-bench generate"). Returns
// nothing when the subcommand may run, else its exit code: 0 after --help, 2 on bad usage (the message and
// the help go to stderr).
std::optional<int> parseArguments(QCommandLineParser& parser, const QStringList& args);

// Reports a bad option value on stderr, with the subcommand's help, and returns exit code 2.
int usageError(const QCommandLineParser& parser, const QString& message);

// The option's value as a number of at least 1; 0 when it is not one.
int positiveOption(const QCommandLineParser& parser, const QString& name);

// Milliseconds since the timer started, with sub-millisecond resolution.
double elapsedMs(const QElapsedTimer& timer);

// Runs body the given number of times and returns each run's wall time in milliseconds.
QList<double> timeRuns(int runs, const std::function<void()>& body);

// Median; the mean of the two middle values for an even count, 0 for none.
double median(QList<double> values);

// The value below which the share p (0..1) of the values lie (the largest for 1); -1 for none.
double percentile(QList<double> values, double p);

// The machine's load average over the last minute, or -1 where /proc does not tell it: benchmarks on
// a shared machine print it beside their times.
double loadAverage();

// Rounded to one decimal, so that JSON lines stay readable.
double roundedMs(double ms);

// Peak resident set size of this process in KiB (VmHWM), or -1 where /proc is not available.
qint64 peakRssKb();

// User and system processor time this process has used so far, in milliseconds: on a shared
// machine a steadier figure than wall time for comparing two ways of doing the same work.
double cpuMs();

// Serves the event loop until `done` or the time limit; true when done. Objects deleted later are
// deleted as it goes, as the program's own loop would.
bool spinUntil(const std::function<bool()>& done, int limitMs);

// The first visible item of that name under root (root included), depth first.
QQuickItem* findVisible(QQuickItem* root, const QString& name);

// One measurement: one compact JSON object on one line of stdout, flushed at once.
void printJsonLine(const QJsonObject& object);

} // namespace koru42::bench
