/*
 * Times how a programme guide is read into a store after a playlist import, and prints one JSON
 * line tagged "guide-import". playlistFor copies a share of a generated channel list into an M3U
 * whose header carries the guide's address. That playlist is imported into a temporary store, and
 * the playlist id it yields is what the guide refresh needs. GuideImporter runs with a fixed clock
 * one day after the generated guide's first day. The run reports programme and match counts, wall
 * and CPU time, the worst UI stall, store size and peak memory.
 */
#include "BenchSupport.h"
#include "StallMeter.h"
#include "Subcommands.h"
#include "SyncWait.h"
#include "generator/GuideGenerator.h"

#include "CatalogImporter.h"
#include "GuideImporter.h"
#include "M3uParser.h"
#include "SqlConnection.h"
#include "Store.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace koru42;
using namespace koru42::bench;

namespace {

// generate-guide's channel list with a share of its channels (evenly spread) and the guide's address
// in the header.
QByteArray playlistFor(const QByteArray& channels, double share, const QString& guideUrl) {
    QByteArray out = "#EXTM3U url-tvg=\"" + guideUrl.toUtf8() + "\"\n";
    const QList<QByteArray> lines = channels.split('\n');
    // Adds the share for each channel and keeps a channel whenever the total reaches 1. With share
    // 0.25 the total goes 0.25, 0.5, 0.75, 1, so every fourth channel is kept. With share 1 every
    // channel is kept.
    double owed = 0;
    // Stops one line early so the line after an #EXTINF always exists. That following line, taken
    // as the channel's address, is copied with it.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (!lines[i].startsWith("#EXTINF"))
            continue;
        owed += share;
        if (owed >= 1) {
            owed -= 1;
            out += lines[i] + '\n' + lines[i + 1] + '\n';
        }
    }
    return out;
}

} // namespace

int runGuideImport(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Times a programme guide from its download to the committed store, as the program reads it after "
        "an import: a playlist with a share of generate-guide's channels is stored, then its guide read "
        "from --url (koru42-bench serve --dir <generate-guide's directory> serves guide.xml.gz)."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("dir"), QStringLiteral("generate-guide's directory (channels.m3u)."),
                      QStringLiteral("dir")});
    parser.addOption({QStringLiteral("url"), QStringLiteral("The guide's address."), QStringLiteral("url")});
    parser.addOption({QStringLiteral("share"), QStringLiteral("Share of the channels in the playlist (0-1)."),
                      QStringLiteral("x"), QStringLiteral("1")});
    if (const auto exit = parseArguments(parser, args))
        return *exit;
    const QString dir = parser.value(QStringLiteral("dir"));
    const QString url = parser.value(QStringLiteral("url"));
    // A value that is not a number reads as 0 and is refused by the check below.
    const double share = parser.value(QStringLiteral("share")).toDouble();
    if (dir.isEmpty() || url.isEmpty() || share <= 0 || share > 1)
        return usageError(parser, QStringLiteral("--dir, --url and a --share in (0, 1] are required"));
    QFile channels(dir + QStringLiteral("/channels.m3u"));
    if (!channels.open(QIODevice::ReadOnly))
        return usageError(parser, QStringLiteral("cannot read channels.m3u in --dir"));

    QTemporaryDir storeDir;
    // The store file lives in the temporary directory. The store is declared after the directory,
    // so it is destroyed before the directory is removed.
    const QString path = storeDir.filePath(QStringLiteral("katalog.sqlite"));
    Store store(path);
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.name = QStringLiteral("Guide bench");
    config.url = QStringLiteral("http://127.0.0.1/bench.m3u");
    CatalogImporter catalogImporter(store);
    const ImportSummary summary = sync::await(
        catalogImporter.importParsed(config, parseM3u(playlistFor(channels.readAll(), share, url)), {}, {}));

    // The generated guide starts on its first day; "now" one day later keeps all of its 14 days.
    const qint64 now = GuideGeneratorOptions().firstDay + 86400;
    // The guide is kept from 1 day back to 14 days ahead of the fixed clock, which covers all 14
    // generated days.
    GuideImporter importer(
        store, {.timeoutMs = kGuideTimeoutMs, .maxBytes = 0, .daysBack = 1, .daysAhead = 14, .clock = [now] {
                    return now;
                }});
    StallMeter stalls;
    QElapsedTimer timer;
    timer.start();
    // CPU time and stalls are measured around the refresh alone, not the catalog import.
    const double cpuBefore = cpuMs();
    stalls.start();
    const GuideRefreshSummary refreshed = sync::await(importer.refreshPlaylist(summary.playlistId));
    const double stallMs = stalls.stopMs();
    const double ms = elapsedMs(timer);
    // Any failure ends the run with its messages joined on stderr and exit code 1.
    if (!refreshed.failures.isEmpty()) {
        std::fprintf(stderr, "koru42-bench guide-import: %s\n", qPrintable(refreshed.failures.join(u' ')));
        return 1;
    }
    // Both counts are read in one statement after the refresh has finished.
    const auto counts = sync::await(store.run([](SqlConnection& c) {
        auto stmt = c.prepare("SELECT (SELECT count(*) FROM guide_programmes), (SELECT count(*) FROM "
                              "guide_matches)");
        stmt.step();
        return std::make_pair(stmt.int64(0), stmt.int64(1));
    }));
    // store_mb is the file size in megabytes, rounded with the same helper as the times.
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("guide-import")},
                   {QStringLiteral("share"), share},
                   {QStringLiteral("live_channels"), summary.live},
                   {QStringLiteral("matched"), counts.second},
                   {QStringLiteral("programmes"), counts.first},
                   {QStringLiteral("ms"), roundedMs(ms)},
                   {QStringLiteral("cpu_ms"), roundedMs(cpuMs() - cpuBefore)},
                   {QStringLiteral("worst_ui_stall_ms"), roundedMs(stallMs)},
                   {QStringLiteral("store_mb"), roundedMs(QFileInfo(path).size() / 1e6)},
                   {QStringLiteral("peak_rss_kb"), peakRssKb()},
                   {QStringLiteral("load"), loadAverage()}});
    return 0;
}
