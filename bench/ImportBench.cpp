#include "BenchSupport.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "data/AppDatabase.h"
#include "data/import/CatalogSave.h"
#include "data/import/M3uParser.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>

using namespace koru42;
using namespace koru42::bench;

int runImport(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times a whole M3U import by phase: read, parse, store, item keys "
                       "and marks."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("m3u"), QStringLiteral("M3U file."), QStringLiteral("FILE")});
    parser.addOption(
        {QStringLiteral("db"), QStringLiteral("Database file (created fresh)."), QStringLiteral("PATH")});
    parser.addOption(
        {QStringLiteral("reimport"), QStringLiteral("Import a second time over the first and time that.")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    const QString file = parser.value(QStringLiteral("m3u"));
    if (path.isEmpty() || file.isEmpty())
        return usageError(parser, QStringLiteral("--m3u and --db are required"));
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));

    AppDatabase db(path);
    sync::await(db.run([](SqlConnection&) {})); // open and create the schema outside the timings
    SourceConfig config;
    config.kind = SourceKind::m3u;
    config.url = QStringLiteral("file://") + file;

    std::optional<qint64> playlistId;
    const int rounds = parser.isSet(QStringLiteral("reimport")) ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer total;
        total.start();
        QElapsedTimer clock;
        clock.start();
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return usageError(parser, QStringLiteral("cannot read ") + file);
        const QByteArray text = input.readAll();
        const double readMs = elapsedMs(clock);

        clock.restart();
        const ParsedCatalog catalog = parseM3u(QByteArrayView(text));
        const double parseMs = elapsedMs(clock);

        clock.restart();
        const std::optional<qint64> existing = playlistId;
        const qint64 id = sync::await(db.transaction([&config, &catalog, existing](SqlConnection& c) {
            return ops::saveCatalog(c, config, catalog, existing, QStringLiteral("M3U-Link"));
        }));
        playlistId = id;
        const double storeMs = elapsedMs(clock);

        clock.restart();
        sync::await(db.removeDemoCatalog());
        sync::await(db.fillItemKeys());
        if (existing)
            sync::await(db.hideNewFromProvider());
        else
            sync::await(db.markAllSeen());
        const double marksMs = elapsedMs(clock);

        printJsonLine({{QStringLiteral("bench"), QStringLiteral("import")},
                       {QStringLiteral("source"), QStringLiteral("m3u-file")},
                       {QStringLiteral("reimport"), existing.has_value()},
                       {QStringLiteral("bytes"), qint64(text.size())},
                       {QStringLiteral("items"), qint64(catalog.items.size())},
                       {QStringLiteral("categories"), qint64(catalog.categories.size())},
                       {QStringLiteral("read_ms"), roundedMs(readMs)},
                       {QStringLiteral("parse_ms"), roundedMs(parseMs)},
                       {QStringLiteral("store_ms"), roundedMs(storeMs)},
                       {QStringLiteral("keys_marks_ms"), roundedMs(marksMs)},
                       {QStringLiteral("total_ms"), roundedMs(elapsedMs(total))},
                       {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    }
    return 0;
}
