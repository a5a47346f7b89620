#pragma once

#include "ParsedCatalog.h"
#include "SourceConfig.h"

#include <optional>

namespace koru42 {

class SqlConnection;

namespace ops {

// Writes one playlist and replaces all of its categories and entries, inside the caller's transaction:
// the row (inserted, or updated keeping its id and portal id), categories in catalog order, entries in
// provider order per kind with separator entries left out. `kindLabel` names a playlist typed without
// a name. Returns the playlist id.
qint64 saveCatalog(SqlConnection& c, const SourceConfig& config, const ParsedCatalog& catalog,
                   std::optional<qint64> playlistId, const QString& kindLabel);

} // namespace ops
} // namespace koru42
