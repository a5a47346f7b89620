/*
 * Shared helpers for the benchmark subcommands: argument parsing with usage text that names the
 * subcommand, wall and processor timing, summary statistics, readings from /proc, an event-loop
 * spinner, a search for visible items in a Quick scene, and one-line JSON output. parseArguments
 * stores args[0] in a file-wide name that later usage errors and help texts use, so it has to run
 * first for them to show the subcommand.
 */
#include "BenchSupport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace koru42::bench {

namespace {

// The fallback name, used until parseArguments replaces it.
QString g_usageName = QStringLiteral("koru42-bench");

// The parser names the executable's path in its usage line; the subcommand reads better.
QString helpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    const QString program = QCoreApplication::arguments().value(0);
    const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
    // Only an occurrence of the program path within the first line is replaced. Without a newline,
    // lineEnd is -1 and nothing changes; for "Usage: /path/app [options]" the line becomes "Usage:
    // koru42-bench generate [options]".
    const qsizetype at = program.isEmpty() ? -1 : text.indexOf(program);
    if (at >= 0 && at < lineEnd)
        text.replace(at, program.size(), g_usageName);
    return text;
}

} // namespace

std::optional<int> parseArguments(QCommandLineParser& parser, const QStringList& args) {
    // An empty args list keeps the current name.
    g_usageName = args.value(0, g_usageName);
    if (!parser.parse(args))
        return usageError(parser, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(helpText(parser)), stdout);
        return 0;
    }
    // Any positional argument is an error; only the first one is named.
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            parser, QStringLiteral("unexpected argument: %1").arg(parser.positionalArguments().first()));
    return std::nullopt;
}

int usageError(const QCommandLineParser& parser, const QString& message) {
    std::fprintf(stderr, "%s: %s\n\n%s", qPrintable(g_usageName), qPrintable(message),
                 qPrintable(helpText(parser)));
    return 2;
}

double elapsedMs(const QElapsedTimer& timer) {
    // For example, 1,250,000 ns gives 1.25 ms.
    return double(timer.nsecsElapsed()) / 1e6;
}

// Each run is timed on its own fresh timer, so a result's times are per run, not cumulative.
QList<double> timeRuns(int runs, const std::function<void()>& body) {
    QList<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        times.append(elapsedMs(timer));
    }
    return times;
}

double median(QList<double> values) {
    if (values.isEmpty())
        return 0.0;
    // The copy is sorted, so the caller's list is untouched. For {3,1,2,4}, mid is 2 and the
    // result is (2+3)/2 = 2.5.
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

double percentile(QList<double> values, double p) {
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    // The index is floor(p·n), capped at n-1: with 10 values, p = 0.95 picks index 9 and p = 0.5
    // picks index 5.
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size())))];
}

double loadAverage() {
    QFile loads(QStringLiteral("/proc/loadavg"));
    if (!loads.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    // The first field of /proc/loadavg is the one-minute figure.
    const double load = loads.readAll().split(' ').value(0).toDouble(&ok);
    return ok ? load : -1;
}

double roundedMs(double ms) {
    // For example, 12.345 becomes 123.45, rounds to 123 and gives 12.3.
    return std::round(ms * 10.0) / 10.0;
}

double cpuMs() {
#ifdef _WIN32
    return -1;
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 2 s and 500000 µs give 2500 ms.
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
#endif
}

qint64 peakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read to the end: /proc files report size 0, so line-wise reading is the reliable way.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            bool ok = false;
            // mid(6) drops "VmHWM:", so "   51234 kB" yields 51234.
            const qint64 kb = line.mid(6).trimmed().split(' ').value(0).toLongLong(&ok);
            return ok ? kb : -1;
        }
    }
    return -1;
}

QQuickItem* findVisible(QQuickItem* root, const QString& name) {
    // A hidden item ends the search of its subtree, even where its children are visible
    // themselves.
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findVisible(child, name))
            return found;
    }
    return nullptr;
}

void printJsonLine(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // The flush puts each line out at once, even when stdout is a pipe.
    std::fflush(stdout);
}

int positiveOption(const QCommandLineParser& parser, const QString& name) {
    bool ok = false;
    const int value = parser.value(name).toInt(&ok);
    // Text that is not a number, zero and negative values all give 0.
    return ok && value > 0 ? value : 0;
}

bool spinUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // Sleeps in the event loop between events; the tick bounds how late the condition is seen. A loop
    // that polls instead would take one of the machine's cores from the renderer and the importer.
    QTimer tick;
    tick.start(2);
    // done is checked before the limit, so a condition met late still counts as done.
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        // Outside exec() deleted objects would wait for an event loop that never comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

} // namespace koru42::bench
