/*
 * Writes a synthetic catalog from CatalogGenerator into a directory: the M3U list and the JSON
 * answers, one file for each entry of kFiles. Each file is built through a member-function
 * pointer, timed, written through QSaveFile and timed again. One summary line reports the
 * generator's counts, each file's size, and the generate and write times kept apart.
 */
#include "BenchSupport.h"
#include "Subcommands.h"
#include "generator/CatalogGenerator.h"

#include <QCommandLineParser>
#include <QDir>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>

using namespace koru42::bench;

namespace {

// Pairs a file name with the const generator member that builds its bytes, called as
// (generator.*build)().
struct OutputFile {
    const char* name;
    QByteArray (CatalogGenerator::*build)() const;
};

// Files are built and written in this order, and the byte sizes are keyed by these names.
constexpr OutputFile kFiles[] = {
    {"catalog.m3u", &CatalogGenerator::m3u},
    {"account.json", &CatalogGenerator::accountJson},
    {"live_categories.json", &CatalogGenerator::liveCategoriesJson},
    {"vod_categories.json", &CatalogGenerator::vodCategoriesJson},
    {"series_categories.json", &CatalogGenerator::seriesCategoriesJson},
    {"live_streams.json", &CatalogGenerator::liveStreamsJson},
    {"vod_streams.json", &CatalogGenerator::vodStreamsJson},
    {"series.json", &CatalogGenerator::seriesJson},
};

} // namespace

int runGenerate(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("koru42-bench generate: writes a synthetic IPTV catalog as an M3U list and as the "
                       "Xtream player API answers, and prints one JSON line with counts, sizes and times."));
    parser.addHelpOption();
    const QCommandLineOption sizeOption(QStringLiteral("size"),
                                        QStringLiteral("Number of entries: 10k, 100k, 300k or a count."),
                                        QStringLiteral("size"));
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Directory to write into; created when missing."),
                                       QStringLiteral("dir"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("PRNG seed (default 42)."),
                                        QStringLiteral("seed"), QStringLiteral("42"));
    // The generator's own defaults fill in the option defaults, so --help shows them.
    const GeneratorOptions defaults;
    const QCommandLineOption baseOption(QStringLiteral("base-url"),
                                        QStringLiteral("Server address used in stream addresses."),
                                        QStringLiteral("url"), defaults.baseUrl);
    const QCommandLineOption userOption(QStringLiteral("user"), QStringLiteral("Xtream user name."),
                                        QStringLiteral("name"), defaults.user);
    const QCommandLineOption passwordOption(QStringLiteral("password"), QStringLiteral("Xtream password."),
                                            QStringLiteral("password"), defaults.password);
    parser.addOptions({sizeOption, outOption, seedOption, baseOption, userOption, passwordOption});
    if (const auto exit = parseArguments(parser, args))
        return *exit;

    // parseSize returns nothing for text it cannot read, which leads to the usage error.
    const auto size = CatalogGenerator::parseSize(parser.value(sizeOption));
    if (!size)
        return usageError(parser, QStringLiteral("--size needs 10k, 100k, 300k or a positive count"));
    const QString outDir = parser.value(outOption);
    if (outDir.isEmpty())
        return usageError(parser, QStringLiteral("--out is required"));
    bool seedOk = false;
    // toUInt fails on negatives and on values above the quint32 range, so every accepted seed
    // fits.
    const quint32 seed = parser.value(seedOption).toUInt(&seedOk);
    if (!seedOk)
        return usageError(parser, QStringLiteral("--seed needs a number between 0 and 4294967295"));

    GeneratorOptions options;
    options.entries = *size;
    options.seed = seed;
    options.baseUrl = parser.value(baseOption);
    options.user = parser.value(userOption);
    options.password = parser.value(passwordOption);

    // total starts before the generator is built, so ms also covers construction and directory
    // creation, which are in neither generate_ms nor write_ms.
    QElapsedTimer total;
    total.start();
    const CatalogGenerator generator(options);

    // mkpath also succeeds when the directory already exists.
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "koru42-bench: cannot create %s\n", qPrintable(outDir));
        return 1;
    }
    const QDir dir(outDir);
    double generateMs = 0, writeMs = 0;
    qint64 totalBytes = 0;
    QJsonObject sizes;
    for (const OutputFile& file : kFiles) {
        // One file at a time, so that peak memory stays near the size of the largest answer.
        QElapsedTimer timer;
        timer.start();
        const QByteArray bytes = (generator.*file.build)();
        generateMs += elapsedMs(timer);

        timer.restart();
        QSaveFile out(dir.filePath(QLatin1String(file.name)));
        // QSaveFile writes to a temporary file and renames it only on commit, so a failed write
        // leaves no partial file under the name. Files written earlier in the loop stay.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            std::fprintf(stderr, "koru42-bench: cannot write %s: %s\n", qPrintable(out.fileName()),
                         qPrintable(out.errorString()));
            return 1;
        }
        writeMs += elapsedMs(timer);
        // Sizes are the generated byte counts, the same bytes that went to disk.
        sizes.insert(QLatin1String(file.name), bytes.size());
        totalBytes += bytes.size();
    }

    printJsonLine({
        {QStringLiteral("bench"), QStringLiteral("generate")},
        {QStringLiteral("entries"), generator.entryCount()},
        {QStringLiteral("seed"), qint64(seed)},
        {QStringLiteral("live"), generator.liveCount()},
        {QStringLiteral("movies"), generator.movieCount()},
        {QStringLiteral("series"), generator.seriesCount()},
        {QStringLiteral("separators"), generator.separatorCount()},
        {QStringLiteral("categories"),
         QJsonObject{{QStringLiteral("live"), generator.liveCategoryCount()},
                     {QStringLiteral("movie"), generator.movieCategoryCount()},
                     {QStringLiteral("series"), generator.seriesCategoryCount()}}},
        {QStringLiteral("bytes"), sizes},
        {QStringLiteral("total_bytes"), totalBytes},
        {QStringLiteral("ms"), roundedMs(elapsedMs(total))},
        {QStringLiteral("generate_ms"), roundedMs(generateMs)},
        {QStringLiteral("write_ms"), roundedMs(writeMs)},
        {QStringLiteral("peak_rss_kb"), peakRssKb()},
    });
    return 0;
}
