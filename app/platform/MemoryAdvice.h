#pragma once

#include <QtGlobal>

namespace koru42 {

// Asks the system to back a large block that is about to be written from start to end with large
// pages. Parsing a catalog of hundreds of thousands of entries touches a few hundred megabytes once;
// with 4 KiB pages that is tens of thousands of page faults, which cost more than the parsing itself.
// Only whole large pages inside the block are affected; does nothing where the system has no such
// advice.
void adviseLargePages(const void* block, qsizetype bytes);

// Backs a block with writable memory without changing its contents, so that the thread that fills it
// later does not pay for the page faults; meant to run on a worker thread while another thread writes
// into the same block. Does nothing where the system cannot populate a range in advance.
void populateForWriting(const void* block, qsizetype bytes);

// Sets the process heap up for large imports; call first thing in main, before other threads exist.
// All threads share one heap whose next gigabyte of address space is reserved and advised onto large
// pages, and memory up to 32 MiB per block is kept for reuse instead of being handed back and faulted
// in again: SQLite's page cache and index sorter allocate and free tens of megabytes per index.
// Does nothing where the C library or the system offers no such control.
void prepareLargePageHeap();

// Hands memory that is free inside the heap back to the system, keeping the reserve; call after a
// large piece of work so that an idle program does not hold its peak.
void releaseFreeMemory();

} // namespace koru42
