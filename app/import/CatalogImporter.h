#pragma once

#include "CatalogDiff.h"
#include "ParsedCatalog.h"
#include "ProviderHttp.h"
#include "SourceConfig.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace koru42 {

class Store;
class SqlConnection;

// The result of a successful import: the playlist and how many entries of each kind were stored.
struct ImportSummary {
    qint64 playlistId = 0;
    qint64 live = 0;
    qint64 movies = 0;
    qint64 series = 0;
    // Entries left out because their address names no network stream.
    qint64 refused = 0;
    // Kinds whose answer was unreadable: kept as they were by a re-import, missing after a first one.
    QList<MediaKind> unreadable;
    bool reimport = false;
    // What a re-import changed, when it wrote only that; empty after a full write.
    std::optional<CatalogChanges> changes;

    QString describe() const;
    bool operator==(const ImportSummary&) const = default;
};

// A count with "." between groups of three digits, for progress texts: 1234567 → 1.234.567.
QString groupThousands(qint64 n);

// The steps of an import's store transaction, in the order they run.
enum class ImportStep {
    catalogSaved,     // the playlist row, its categories and entries
    demoRemoved,      // the demo catalog is gone for good
    keysFilled,       // every entry has its item key
    entriesMarked,    // seen marks set, or what is new hidden and flagged
    remoteIdRecorded, // the portal's id stored with the playlist (when given)
};

struct ImportOptions {
    // The portal's id of the playlist: stored in the same transaction as its catalog, so an import
    // that is cut short never leaves a portal playlist without it (which the next sync would import
    // again as a second playlist).
    std::optional<qint64> remoteId{};
    // Called on the store worker after each step, inside the transaction. A failure thrown here
    // rolls the whole import back. For tests that stop an import between two steps.
    std::function<void(ImportStep, SqlConnection&)> afterStep{};
    // How long each download may take, and how large the list of an M3U source may be.
    int timeoutMs = kProviderTimeoutMs;
    qint64 maxListBytes = kMaxListBytes;
    // A re-import replaces every row instead of writing only the differences (to compare the two).
    bool replaceAll = false;
};

// What saving a catalog did: the playlist, and what a re-import changed when it wrote only that.
struct SavedCatalog {
    qint64 playlistId = 0;
    std::optional<CatalogChanges> changes;
};

// Brings one playlist from its source into the store. One importer per import. The program runs it
// through `PlaylistImports` (app/services), which does what follows: the revision, the portal, the
// message.
class CatalogImporter {
public:
    using Progress = std::function<void(const QString&)>;

    explicit CatalogImporter(Store& database, ImportOptions options = {})
        : database_(database), options_(std::move(options)) {}

    // Loads the source, stores it, and summarises what was stored. `playlistId` is the existing row
    // for a re-import. Fails with an ImportException carrying the message for the user; store errors
    // pass on unchanged.
    QCoro::Task<ImportSummary> run(SourceConfig config, Progress onProgress,
                                   std::optional<qint64> playlistId);

    // With `check`, a list that did not change since is not parsed: the catalog says `unchanged`.
    QCoro::Task<ParsedCatalog> loadM3u(SourceConfig config, Progress onProgress, ListCheck check = {});
    // With `storedHash`, answers equal to the stored ones are not parsed: the catalog says `unchanged`.
    QCoro::Task<ParsedCatalog> loadXtream(SourceConfig config, Progress onProgress,
                                          std::optional<QString> storedHash = std::nullopt);
    // Downloads the list (within the options' time-out and size), then checks and parses it away from
    // the UI thread.
    QCoro::Task<ParsedCatalog> parseM3uInBackground(QUrl address, ListCheck check = {});

    // Stores an already loaded catalog: fails on an empty one, reports progress, saves, summarises.
    QCoro::Task<ImportSummary> importParsed(SourceConfig config, ParsedCatalog catalog, Progress onProgress,
                                            std::optional<qint64> playlistId);

    // All store writes of an import, in one transaction: the playlist, its categories and entries
    // (a re-import of the same account writes only what changed), the demo catalog removed, item keys
    // filled, new entries marked (and the portal id recorded). A failure or a crash anywhere in it
    // leaves the previous state whole.
    QCoro::Task<SavedCatalog> saveCatalog(SourceConfig config, ParsedCatalog catalog,
                                          std::optional<qint64> playlistId);

    // Entries per kind as stored: separator entries do not count.
    static ImportSummary summarize(qint64 playlistId, const ParsedCatalog& catalog);

private:
    // A refresh whose list did not change: the playlist notes the check, nothing else is written.
    QCoro::Task<ImportSummary> noteUnchanged(qint64 playlistId, ParsedCatalog same);

    Store& database_;
    ImportOptions options_;
};

} // namespace koru42
