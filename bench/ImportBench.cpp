/*
 * Times a whole M3U or Xtream import by phase and prints one JSON line per round. runImport
 * deletes any old database and its side files, opens the store and creates its schema outside the
 * timings, then runs one round, or two with --reimport. A --refresh round times the importer's
 * whole run end to end. Other rounds read and parse the list here, change it with changeADay on
 * the second round if asked, and save it through a CatalogImporter whose afterStep callback splits
 * the save into store time and key-and-mark time. The playlist id from the first round is passed
 * to the second, so that round imports over the same playlist.
 */
#include "BenchSupport.h"
#include "Subcommands.h"
#include "SyncWait.h"

#include "CatalogImporter.h"
#include "M3uParser.h"
#include "ProviderHttp.h"
#include "SqlConnection.h"
#include "Store.h"
#include "UserListStore.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>

using namespace koru42;
using namespace koru42::bench;

namespace {

// A day of a provider's list: every 100th entry renamed, every 200th gone, and one new entry after
// every 200th.
void changeADay(ParsedCatalog& catalog) {
    // Traced for 400 entries: 199 and 399 are dropped, 50, 150, 250 and 350 get the suffix, and
    // copies follow 100 and 300, so 400 entries stay 400.
    QList<ParsedItem> next;
    // At most one entry is added per 200 read, so this capacity is never exceeded.
    next.reserve(catalog.items.size() + catalog.items.size() / 200 + 1);
    for (qsizetype i = 0; i < catalog.items.size(); ++i) {
        ParsedItem item = catalog.items[i];
        // This test comes first, so a dropped entry is never renamed or copied; the three index
        // tests never match the same i.
        if (i % 200 == 199)
            continue;
        if (i % 100 == 50)
            item.name = Utf8Text(item.name.bytes() + " (neu)");
        next.append(item);
        if (i % 200 == 100) {
            ParsedItem added = item;
            added.name = Utf8Text("Neu " + QByteArray::number(i));
            added.streamUrl = Utf8Text(item.streamUrl.bytes() + "?neu=" + QByteArray::number(i));
            // The copy gets its own name and address and no external id, so it does not share the
            // source entry's id.
            added.externalId.reset();
            next.append(added);
        }
    }
    // The catalog's categories are left as they are; only its items change.
    catalog.items = std::move(next);
}

} // namespace

int runImport(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Times a whole M3U import by phase: read, parse, store, item keys "
                       "and marks."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("m3u"), QStringLiteral("M3U file or http(s) address."),
                      QStringLiteral("FILE_OR_URL")});
    parser.addOption(
        {QStringLiteral("xtream"), QStringLiteral("Xtream server address."), QStringLiteral("BASE")});
    parser.addOption({QStringLiteral("user"), QStringLiteral("Xtream user name."), QStringLiteral("U")});
    parser.addOption({QStringLiteral("pass"), QStringLiteral("Xtream password."), QStringLiteral("P")});
    parser.addOption(
        {QStringLiteral("db"), QStringLiteral("Database file (created fresh)."), QStringLiteral("PATH")});
    parser.addOption(
        {QStringLiteral("reimport"), QStringLiteral("Import a second time over the first and time that.")});
    parser.addOption({QStringLiteral("changed"),
                      QStringLiteral("With --reimport: the second list has 1 % of its entries changed, 0.5 % "
                                     "removed and 0.5 % added, as between two days of a provider's list.")});
    parser.addOption({QStringLiteral("refresh"),
                      QStringLiteral("With --reimport: the second import is the program's whole refresh "
                                     "(download, the unchanged check, parse, store), timed end to end.")});
    parser.addOption({QStringLiteral("same-bytes"),
                      QStringLiteral("With --refresh: the stored validators are dropped first, so the list's "
                                     "bytes are compared by their hash.")});
    parser.addOption({QStringLiteral("replace-all"),
                      QStringLiteral("A re-import replaces every row instead of writing the differences.")});
    // When this holds a value, parsing ended the run, as for help or a bad option, and that value
    // is the exit code.
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString path = parser.value(QStringLiteral("db"));
    const QString file = parser.value(QStringLiteral("m3u"));
    const QString xtream = parser.value(QStringLiteral("xtream"));
    // The equality is true when both or neither of --m3u and --xtream are given, so exactly one
    // must be set.
    if (path.isEmpty() || (file.isEmpty() == xtream.isEmpty()))
        return usageError(parser, QStringLiteral("--db and one of --m3u or --xtream are required"));
    // The empty suffix removes the database itself; the other three remove SQLite's side files, so
    // each run starts on an empty store.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));

    Store db(path);
    sync::await(db.run([](SqlConnection&) {})); // open and create the schema outside the timings
    SourceConfig config;
    config.kind = xtream.isEmpty() ? SourceKind::m3u : SourceKind::xtream;
    config.url = xtream.isEmpty() ? file : xtream;
    config.username = parser.value(QStringLiteral("user"));
    config.password = parser.value(QStringLiteral("pass"));
    // Only --m3u is checked, so an Xtream source never counts as remote.
    const bool remote =
        file.startsWith(QLatin1String("http://")) || file.startsWith(QLatin1String("https://"));
    CatalogImporter importer(db);

    // Empty on the first round, so that import creates a playlist; each save or refresh stores the
    // id it returns here for the next round.
    std::optional<qint64> playlistId;
    const int rounds = parser.isSet(QStringLiteral("reimport")) ? 2 : 1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer total;
        total.start();
        if (parser.isSet(QStringLiteral("refresh"))) {
            if (round == 1 && parser.isSet(QStringLiteral("same-bytes"))) {
                // Without the validators the server's bytes are compared by their hash.
                sync::await(db.run([id = *playlistId](SqlConnection& c) {
                    c.run("UPDATE playlists SET list_etag = NULL, list_last_modified = NULL WHERE id = ?1",
                          id);
                }));
                // Restarted after the UPDATE, so clearing the validators is not counted in the
                // refresh time.
                total.restart();
            }
            if (round == 1) {
                // As the program refreshes a stored playlist: its stored source, guide address included.
                const std::optional<Playlist> stored = sync::await(db.userLists().playlistById(*playlistId));
                // With no stored row or no stored guide address, the guide address becomes an
                // empty string.
                config.epgUrl = stored ? stored->epgUrl.value_or(QString()) : QString();
                total.restart();
            }
            const double cpuStart = cpuMs();
            // Passes empty options; the id is empty on the first round, so --refresh without
            // --reimport times one plain import.
            const ImportSummary summary = sync::await(importer.run(config, {}, playlistId));
            playlistId = summary.playlistId;
            printJsonLine({{QStringLiteral("bench"), QStringLiteral("import-refresh")},
                           {QStringLiteral("summary"), summary.describe()},
                           {QStringLiteral("total_ms"), roundedMs(elapsedMs(total))},
                           {QStringLiteral("cpu_ms"), roundedMs(cpuMs() - cpuStart)},
                           {QStringLiteral("peak_rss_kb"), peakRssKb()}});
            // A refresh round prints its own line and skips the phase timings below.
            continue;
        }
        QElapsedTimer clock;
        clock.start();
        ParsedCatalog catalog;
        QByteArray text;
        double readMs = 0;
        double parseMs = 0;
        // loadXtream both downloads and parses, so parseMs stays 0 and text stays empty, and
        // "bytes" is reported as 0 for Xtream.
        if (config.kind == SourceKind::xtream) {
            // Downloads and parses kind by kind, as the importer does; reported as one load phase.
            catalog = sync::await(importer.loadXtream(config, {}));
            readMs = elapsedMs(clock);
        } else {
            if (remote) {
                text = sync::await(providerGet(QUrl(file)));
            } else {
                QFile input(file);
                if (!input.open(QIODevice::ReadOnly))
                    return usageError(parser, QStringLiteral("cannot read ") + file);
                text = input.readAll();
            }
            readMs = elapsedMs(clock);
            clock.restart();
            catalog = parseM3u(text);
            parseMs = elapsedMs(clock);
        }
        // Only the second round's list is changed; the first round stores it as read.
        if (round == 1 && parser.isSet(QStringLiteral("changed")))
            changeADay(catalog);

        // The importer's one transaction: the catalog, then the demo removal, item keys and marks
        // (the commit counts to the latter).
        clock.restart();
        const double storeCpuStart = cpuMs();
        // The id is taken before the save replaces playlistId; it decides "reimport" and "written"
        // in the output.
        const std::optional<qint64> existing = playlistId;
        // Stays 0 when no catalogSaved step is reported, and then storeMs is 0 and the whole save
        // counts as keys and marks.
        std::atomic<qint64> catalogSavedNs{0};
        ImportOptions options;
        options.replaceAll = parser.isSet(QStringLiteral("replace-all"));
        // Records the time since clock.restart() at the moment the catalog rows are written, while
        // the rest of the transaction still runs.
        options.afterStep = [&clock, &catalogSavedNs](ImportStep step, SqlConnection&) {
            if (step == ImportStep::catalogSaved)
                catalogSavedNs = clock.nsecsElapsed();
        };
        // Options go in at construction, so the save uses its own importer; the one built earlier
        // keeps the default options.
        CatalogImporter saver(db, options);
        const SavedCatalog saved = sync::await(saver.saveCatalog(config, catalog, existing));
        playlistId = saved.playlistId;
        const double saveMs = elapsedMs(clock);
        const double storeCpu = cpuMs() - storeCpuStart;
        const double storeMs = double(catalogSavedNs.load()) / 1e6;
        // For a 900 ms save with the catalog saved after 600,000,000 ns, storeMs is 600 and
        // marksMs is 300.
        const double marksMs = saveMs - storeMs;

        // added_changed_removed adds the three slots of each count, and is empty when the save
        // reports no differences; written is "new" without an earlier playlist, "changes" when
        // differences were reported, otherwise "all".
        printJsonLine(
            {{QStringLiteral("bench"), QStringLiteral("import")},
             {QStringLiteral("source"), config.kind == SourceKind::xtream ? QStringLiteral("xtream")
                                        : remote                          ? QStringLiteral("m3u-http")
                                                                          : QStringLiteral("m3u-file")},
             {QStringLiteral("reimport"), existing.has_value()},
             {QStringLiteral("bytes"), qint64(text.size())},
             {QStringLiteral("items"), qint64(catalog.items.size())},
             {QStringLiteral("categories"), qint64(catalog.categories.size())},
             {QString::fromLatin1(config.kind == SourceKind::xtream ? "download_parse_ms" : "download_ms"),
              roundedMs(readMs)},
             {QStringLiteral("parse_ms"), roundedMs(parseMs)},
             {QStringLiteral("store_ms"), roundedMs(storeMs)},
             {QStringLiteral("store_cpu_ms"), roundedMs(storeCpu)},
             {QStringLiteral("keys_marks_ms"), roundedMs(marksMs)},
             {QStringLiteral("added_changed_removed"),
              saved.changes
                  ? QStringLiteral("%1/%2/%3")
                        .arg(saved.changes->added[0] + saved.changes->added[1] + saved.changes->added[2])
                        .arg(saved.changes->changed[0] + saved.changes->changed[1] +
                             saved.changes->changed[2])
                        .arg(saved.changes->removed[0] + saved.changes->removed[1] +
                             saved.changes->removed[2])
                  : QString()},
             {QStringLiteral("written"), !existing                   ? QStringLiteral("new")
                                         : saved.changes.has_value() ? QStringLiteral("changes")
                                                                     : QStringLiteral("all")},
             {QStringLiteral("total_ms"), roundedMs(elapsedMs(total))},
             {QStringLiteral("peak_rss_kb"), peakRssKb()}});
    }
    // Every round that ends normally prints its line; only a failed file read returns early, with
    // a usage error.
    return 0;
}
