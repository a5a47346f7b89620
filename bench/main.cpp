/*
 * Entry point of the benchmark tool: a fixed table maps each subcommand name to its runner and a
 * one-line summary, used both for dispatch and for the usage text. main sets up the process before
 * the GUI application exists, choosing the offscreen platform unless the subcommand renders into a
 * real window, then matches the first argument against the table and hands the remaining arguments
 * to the runner. Usage errors exit with 2, help with 0, and otherwise the runner's result is the
 * exit code.
 */
#include "MemoryAdvice.h"
#include "QmlModules.h"
#include "Subcommands.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <clocale>
#include <cstdio>
#include <string_view>

namespace {

// name must match the first argument exactly; run receives the remaining arguments and returns the
// process exit code.
struct Subcommand {
    std::string_view name;
    int (*run)(const QStringList& args);
    std::string_view summary;
};

constexpr Subcommand kSubcommands[] = {
    {"generate", runGenerate, "write a synthetic catalog (M3U list and Xtream answers) into a directory"},
    {"startup", runStartup, "time opening a fresh store, creating the schema and seeding the demo"},
    {"import", runImport, "time a whole M3U import by phase (read, parse, store, keys and marks)"},
    {"parse", runParse, "time parsing an M3U list or a player-API stream answer"},
    {"generate-guide", runGenerateGuide,
     "write a large programme guide (XMLTV, plain and gzip) and its M3U list"},
    {"guide", runGuide, "time reading a programme guide (file or address), or print what it keeps"},
    {"guide-import", runGuideImport, "time a programme guide from its download to the committed store"},
    {"queries", runQueries, "time catalog pages, counts, search and user lists over a large catalog"},
    {"serve", runServe, "serve a generated catalog on 127.0.0.1 as a provider (M3U and player API)"},
    {"zap", runZap, "time live channel switches to the first rendered frame (needs a display)"},
    {"views", runViews,
     "time full screen and picture-in-picture in and out to the next video frame (needs a display)"},
    {"overlay", runOverlay,
     "frame intervals of the player's controls and sheets while video plays (needs a display)"},
    {"browse", runBrowse, "time tab switches, flinging and memory of the catalog screens (needs a display)"},
    {"guide-grid", runGuideGrid,
     "time the programme grid: window query, opening, jumps, key scrolling, memory (needs a display)"},
    {"curation", runCuration, "time filtering and sorting a curation list of tens of thousands of channels"},
    {"editor", runEditor, "longest UI stall while the playlist editor imports an M3U list (needs a display)"},
};

void printUsage(std::FILE* to) {
    std::fputs("Usage: koru42-bench <subcommand> [options]\n"
               "Each measurement is printed as one JSON line on stdout.\n\nSubcommands:\n",
               to);
    // %-15.*s pads each name to 15 columns and takes an explicit length, since string_view data
    // need not end in a null.
    for (const Subcommand& s : kSubcommands)
        std::fprintf(to, "  %-15.*s %.*s\n", int(s.name.size()), s.name.data(), int(s.summary.size()),
                     s.summary.data());
    std::fputs("\nkoru42-bench <subcommand> --help shows the options of a subcommand.\n", to);
}

} // namespace

int main(int argc, char** argv) {
    koru42::prepareLargePageHeap();
    // Later subcommands load QML and the store, which need a GUI application; no screen is required,
    // except for zap, views, overlay, browse and editor, which render into a real window.
    const bool needsScreen =
        argc > 1 && (std::string_view(argv[1]) == "zap" || std::string_view(argv[1]) == "views" ||
                     std::string_view(argv[1]) == "overlay" || std::string_view(argv[1]) == "browse" ||
                     std::string_view(argv[1]) == "editor");
    // A platform the user set is kept; offscreen is forced only when none is set and the
    // subcommand opens no window, before the application object picks its platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !needsScreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    koru42::useQmlModules();
    // Runs after the application object exists, which may apply the environment's locale, so that
    // printed JSON numbers keep '.' as the decimal separator.
    std::setlocale(LC_NUMERIC, "C");

    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        printUsage(stderr);
        return 2;
    }
    const QString name = args.at(1);
    if (name == QLatin1String("help") || name == QLatin1String("--help") || name == QLatin1String("-h")) {
        printUsage(stdout);
        return 0;
    }
    for (const Subcommand& s : kSubcommands) {
        if (name == QLatin1String(s.name.data(), qsizetype(s.name.size()))) {
            // Drops the program path and subcommand, then puts "koru42-bench name" first as the
            // program name: koru42-bench parse list.m3u gives ["koru42-bench parse", "list.m3u"].
            QStringList rest = args.mid(2);
            rest.prepend(QStringLiteral("koru42-bench ") + name);
            return s.run(rest);
        }
    }
    // The first match in table order wins; a name matching none prints an error and usage to
    // stderr.
    std::fprintf(stderr, "koru42-bench: unknown subcommand '%s'\n\n", qPrintable(name));
    printUsage(stderr);
    return 2;
}
