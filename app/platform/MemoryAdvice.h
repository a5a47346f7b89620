#pragma once

#include <QtGlobal>

namespace koru42 {

// Asks the system to back a large block that is about to be written from start to end with large
// pages. Parsing a catalog of hundreds of thousands of entries touches a few hundred megabytes once;
// with 4 KiB pages that is tens of thousands of page faults, which cost more than the parsing itself.
// Only whole large pages inside the block are affected; does nothing where the system has no such
// advice.
void adviseLargePages(const void* block, qsizetype bytes);

} // namespace koru42
