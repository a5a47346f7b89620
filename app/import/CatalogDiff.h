#pragma once

#include "ParsedCatalog.h"

#include <array>

namespace koru42 {

class SqlConnection;

// Provider order is stored with room between neighbours: an entry that arrives between two others
// later takes a value between theirs, and the entries after it keep their rows untouched.
inline constexpr qint64 kSortStride = 1 << 16;

// What a re-import changed, per kind (indexed by MediaKind).
struct CatalogChanges {
    std::array<qint64, 3> added{0, 0, 0};
    std::array<qint64, 3> changed{0, 0, 0};
    std::array<qint64, 3> removed{0, 0, 0};
    bool operator==(const CatalogChanges&) const = default;
};

namespace ops {

// Brings a stored playlist's categories and entries to what `catalog` holds by writing only the
// differences, inside the caller's transaction: categories are matched by kind, provider id and name,
// entries by their item key (in order, when a key repeats). New ones are inserted, changed ones
// updated, missing ones deleted; the others keep their rows, ids and pages. The outcome reads as a full
// replacement would (same fields, same order); the kinds the catalog could not read stay as stored.
// Returns nothing when so much differs that replacing everything is cheaper: then nothing was written.
std::optional<CatalogChanges> writeCatalogChanges(SqlConnection& c, qint64 playlistId,
                                                  const ParsedCatalog& catalog);

} // namespace ops
} // namespace koru42
