#pragma once

#include <QStringList>

// Each subcommand gets its own arguments, args[0] naming the program, and returns the process exit code
// (2 for bad usage).

// Writes a synthetic catalog (M3U list and Xtream answers) into a directory.
int runGenerate(const QStringList& args);

// Times opening a fresh store, creating the schema and seeding the demo.
int runStartup(const QStringList& args);

// Writes a large programme guide (XMLTV, plain and gzip) and an M3U list of its channels.
int runGenerateGuide(const QStringList& args);

// Times reading a programme guide through the guide reader, or prints what it keeps.
int runGuide(const QStringList& args);

// Times a programme guide from its download to the committed store for a playlist of its channels.
int runGuideImport(const QStringList& args);

// Times the catalog queries, user lists and counts over a large generated catalog.
int runQueries(const QStringList& args);

// Times parsing alone: an M3U list or a player-API stream answer.
int runParse(const QStringList& args);

// Times a whole import by phase.
int runImport(const QStringList& args);

// Serves a generated catalog over HTTP on 127.0.0.1 (M3U list and player API) until stopped.
int runServe(const QStringList& args);

// Times live channel switches to the first rendered frame in a real window.
int runZap(const QStringList& args);

// Times the player's moves between embedded, full screen and picture-in-picture to the next drawn video
// frame in the real application window.
int runViews(const QStringList& args);

// Frame intervals of the player's controls and sheets shown and hidden while video plays, in the real
// application window.
int runOverlay(const QStringList& args);

// Times the catalog screens over a large store in a real window: tab switches to the first entries
// drawn, frames while flinging in each view mode, memory and the longest wait of the UI thread.
int runBrowse(const QStringList& args);

// Times filtering and sorting a curation list of channels (each key press in the filter field).
int runCuration(const QStringList& args);
// Imports a generated M3U list through the playlist editor in a real window and reports the longest
// wait of the UI thread meanwhile.
int runEditor(const QStringList& args);

// Times the programme grid: its window query, opening, jumps and key scrolling in a real window.
int runGuideGrid(const QStringList& args);
