/*
 * Times how long a fresh store takes to open and create its schema, and then to seed the demo
 * catalog. runStartup deletes the database file before each run, drives the measure coroutine to
 * completion with sync::await, and prints the medians of both phases and of their sum as one JSON
 * line.
 */
#include "BenchSupport.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "Store.h"

#include <QCommandLineParser>
#include <QCoroTask>
#include <QFile>

using namespace koru42;
using namespace koru42::bench;

namespace {

// One clock times both phases and is restarted between them. The Store is constructed after the
// clock starts, so its construction counts toward the open time.
QCoro::Task<void> measure(const QString& path, double& openMs, double& seedMs) {
    QElapsedTimer clock;
    clock.start();
    Store db(path);
    // The first job opens the file and creates the schema.
    auto open = db.run([](SqlConnection&) {});
    co_await open;
    openMs = elapsedMs(clock);
    clock.restart();
    auto seed = db.ensureDemoCatalog();
    co_await seed;
    seedMs = elapsedMs(clock);
}

// Removes the database and the side files named by the suffixes, so each run starts with nothing
// on disk.
void removeDatabase(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

int runStartup(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times opening a fresh store, creating the schema and seeding "
                       "the demo catalog."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("db"), QStringLiteral("Database file to create (removed first)."),
                      QStringLiteral("PATH")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Repetitions; the median is printed."),
                      QStringLiteral("N"), QStringLiteral("7")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    if (path.isEmpty())
        return usageError(parser, QStringLiteral("--db is required"));
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));

    QList<double> open;
    QList<double> seed;
    QList<double> total;
    for (int i = 0; i < runs; ++i) {
        removeDatabase(path);
        double openMs = 0;
        double seedMs = 0;
        sync::await(measure(path, openMs, seedMs));
        open << openMs;
        seed << seedMs;
        // The total is the median of the per-run sums, which need not equal the sum of the two
        // medians.
        total << openMs + seedMs;
    }
    printJsonLine({{QStringLiteral("bench"), QStringLiteral("startup")},
                   {QStringLiteral("runs"), runs},
                   {QStringLiteral("open_schema_ms"), roundedMs(median(open))},
                   {QStringLiteral("seed_demo_ms"), roundedMs(median(seed))},
                   {QStringLiteral("total_ms"), roundedMs(median(total))},
                   {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    return 0;
}
