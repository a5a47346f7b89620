#pragma once

namespace koru42 {

class SqlConnection;

// The catalog a fresh installation shows before the user adds a playlist.
namespace ops {

// Seeds the demo catalog on a fresh installation; true when it did.
bool ensureDemoCatalog(SqlConnection& c);
void removeDemoCatalog(SqlConnection& c);

} // namespace ops
} // namespace koru42
