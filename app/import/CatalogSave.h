#pragma once

#include "CatalogDiff.h"
#include "ParsedCatalog.h"
#include "SourceConfig.h"

#include <array>
#include <optional>

namespace koru42 {

class SqlConnection;

namespace ops {

// Writes one playlist and replaces all of its categories and entries, inside the caller's transaction:
// the row (inserted, or updated keeping its id and portal id), categories in catalog order, entries in
// provider order per kind with separator entries left out. The categories and entries of the catalog's
// unreadable kinds stay as they are. `kindLabel` names a playlist typed without a name. Returns the
// playlist id.
// Given `changes`, a re-import writes only what differs (writeCatalogChanges) and says what that was;
// when a full replacement is cheaper, it does that and leaves `changes` empty.
qint64 saveCatalog(SqlConnection& c, const SourceConfig& config, const ParsedCatalog& catalog,
                   std::optional<qint64> playlistId, const QString& kindLabel,
                   std::optional<CatalogChanges>* changes = nullptr);

// How many entries the playlist holds, indexed by MediaKind.
std::array<qint64, 3> entryCountsByKind(SqlConnection& c, qint64 playlistId);

} // namespace ops
} // namespace koru42
