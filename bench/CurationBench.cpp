/*
 * Times filtering and sorting of synthetic channel names with filterAndSort, the work the curation
 * list does per key press. channelNames builds the names, and a lower-cased copy stands for the
 * folded names the model keeps. Six filter and order cases run over the original list and then the
 * folded one, and each prints the median of --runs timings with the number of names kept.
 */
#include "BenchSupport.h"
#include "Subcommands.h"

#include "ListSort.h"

#include <QCommandLineParser>

using namespace koru42;
using namespace koru42::bench;

namespace {

// Channel names shaped like a provider's: a country prefix, a name, a quality tag.
QStringList channelNames(int count) {
    // The prefix cycles with i % 8, the word with (i / 8) % 10 and the tag with (i / 80) % 6. For
    // example, i = 85 gives "PL: " + "Sport" + " 85" + " FHD". The index in each name keeps every
    // name distinct.
    const char* prefixes[] = {"TR: ", "DE: ", "UK: ", "FR: ", "NL: ", "PL: ", "AR: ", ""};
    const char* words[] = {"Sport", "Kino",   "News",  "Doku", "Music",
                           "Kids",  "Ulusal", "Haber", "Spor", "Film"};
    const char* tags[] = {" HD", " FHD", " RAW", "", " 4K", " SD"};
    QStringList names;
    names.reserve(count);
    for (int i = 0; i < count; ++i)
        names << QStringLiteral("%1%2 %3%4")
                     .arg(QLatin1String(prefixes[i % 8]), QLatin1String(words[(i / 8) % 10]))
                     .arg(i)
                     .arg(QLatin1String(tags[(i / 80) % 6]));
    return names;
}

} // namespace

int runCuration(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times filtering and sorting a curation list of channels, as each key press in "
                       "the filter field does."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("channels"), QStringLiteral("Entries in the list."), QStringLiteral("N"),
                      QStringLiteral("20000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Repetitions; the median is printed."),
                      QStringLiteral("N"), QStringLiteral("30")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    bool countOk = false;
    bool runsOk = false;
    // toInt clears the flag on text that is not a number, and the checks below also reject zero
    // and negatives.
    const int count = parser.value(QStringLiteral("channels")).toInt(&countOk);
    const int runs = parser.value(QStringLiteral("runs")).toInt(&runsOk);
    if (!countOk || count < 1 || !runsOk || runs < 1)
        return usageError(parser, QStringLiteral("--channels and --runs take positive numbers"));

    const QStringList names = channelNames(count);
    // The list model keeps each name folded to lower case once, when its page loads.
    QStringList folded;
    for (const QString& name : names)
        folded << name.toLower();
    const struct {
        const char* filter;
        ListSort::Order order;
    } cases[] = {
        {"", ListSort::Provider},       {"h", ListSort::Provider}, {"hd", ListSort::Provider},
        {"tr: hd", ListSort::Provider}, {"", ListSort::Az},        {"sport", ListSort::Za},
    };
    // Original names run first, then the folded copies, so each case prints twice.
    for (const bool prefolded : {false, true}) {
        const QStringList& list = prefolded ? folded : names;
        for (const auto& c : cases) {
            qsizetype kept = 0;
            const QString filter = QString::fromLatin1(c.filter);
            // Each run assigns kept, so the printed count is the last run's. The accessor passes
            // each string through unchanged.
            const double ms = median(timeRuns(runs, [&] {
                kept = filterAndSort(
                           list, [](const QString& name) -> const QString& { return name; }, filter, c.order)
                           .size();
            }));
            printJsonLine({{QStringLiteral("bench"), QStringLiteral("curation")},
                           {QStringLiteral("channels"), count},
                           {QStringLiteral("prefolded"), prefolded},
                           {QStringLiteral("filter"), filter},
                           {QStringLiteral("sort"), ListSort::label(c.order)},
                           {QStringLiteral("kept"), qint64(kept)},
                           {QStringLiteral("ms"), roundedMs(ms)}});
        }
    }
    return 0;
}
