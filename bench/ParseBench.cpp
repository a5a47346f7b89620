/*
 * Times parsing alone, with nothing read or stored inside the timing: an M3U file, a
 * get_vod_streams JSON answer, or both, each on its own JSON line. Each format is parsed runs
 * times and the median is printed with its throughput.
 */
#include "BenchSupport.h"
#include "Subcommands.h"

#include "M3uParser.h"
#include "XtreamParsing.h"

#include <QCommandLineParser>
#include <QFile>

using namespace koru42;
using namespace koru42::bench;

namespace {

// A file that cannot be opened gives an empty array, so it is timed as an empty input with 0 bytes
// and not reported as an error.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int runParse(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times parsing alone: an M3U list, or a player-API stream answer."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("m3u"), QStringLiteral("M3U file."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("xtream-streams"),
                      QStringLiteral("A get_vod_streams answer (JSON file)."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Repetitions; the median is printed."),
                      QStringLiteral("N"), QStringLiteral("5")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));
    // Both options may be given; each then prints its own line.
    if (!parser.isSet(QStringLiteral("m3u")) && !parser.isSet(QStringLiteral("xtream-streams")))
        return usageError(parser, QStringLiteral("give --m3u or --xtream-streams"));

    if (parser.isSet(QStringLiteral("m3u"))) {
        const QByteArray text = readAll(parser.value(QStringLiteral("m3u")));
        qsizetype items = 0;
        // Only the last run's item count is kept; every run parses the same text.
        const double ms = median(timeRuns(runs, [&] { items = parseM3u(text).items.size(); }));
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("parse")},
                       {QStringLiteral("format"), QStringLiteral("m3u")},
                       {QStringLiteral("bytes"), qint64(text.size())},
                       {QStringLiteral("items"), qint64(items)},
                       {QStringLiteral("ms"), roundedMs(ms)},
                       {QStringLiteral("mb_per_s"), roundedMs(text.size() / 1e6 / (ms / 1000))},
                       {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    }
    if (parser.isSet(QStringLiteral("xtream-streams"))) {
        const QByteArray text = readAll(parser.value(QStringLiteral("xtream-streams")));
        qsizetype items = 0;
        const double ms = median(timeRuns(runs, [&] {
            // The JSON parse sits inside the timed lambda, so the time covers JSON parsing as well
            // as item parsing.
            const auto doc = JsonDocument::parse(text);
            // A JSON parse failure counts 0 items; the fixed server address, password and user
            // make every run build the same items.
            items =
                doc ? parseXtreamItems(MediaKind::movie, doc->root(), QStringLiteral("http://127.0.0.1:8080"),
                                       QStringLiteral("pass"), QStringLiteral("user"))
                          .size()
                    : 0;
        }));
        printJsonLine({{QStringLiteral("bench"), QStringLiteral("parse")},
                       {QStringLiteral("format"), QStringLiteral("xtream")},
                       {QStringLiteral("bytes"), qint64(text.size())},
                       {QStringLiteral("items"), qint64(items)},
                       {QStringLiteral("ms"), roundedMs(ms)},
                       {QStringLiteral("mb_per_s"), roundedMs(text.size() / 1e6 / (ms / 1000))},
                       {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    }
    return 0;
}
