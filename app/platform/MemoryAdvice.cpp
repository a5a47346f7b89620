#include "MemoryAdvice.h"

#include <algorithm>

#ifdef __linux__
#include <sys/mman.h>
#endif
#if defined(__linux__) && defined(__GLIBC__)
#include <climits>
#include <cstdlib>
#include <malloc.h>
#include <unistd.h>
#define KORU42_TUNABLE_HEAP 1
#endif

namespace koru42 {

void adviseLargePages(const void* block, qsizetype bytes) {
#ifdef __linux__
    constexpr quintptr kLargePage = 2 * 1024 * 1024;
    const quintptr begin = (quintptr(block) + kLargePage - 1) & ~(kLargePage - 1);
    const quintptr end = (quintptr(block) + quintptr(bytes)) & ~(kLargePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
}

void populateForWriting(const void* block, qsizetype bytes) {
#ifdef __linux__
#ifndef MADV_POPULATE_WRITE
    constexpr int MADV_POPULATE_WRITE = 23; // Linux 5.14; older kernels refuse it and nothing happens
#endif
    constexpr quintptr kPage = 4096;
    // One large page per call: the call holds the address space's lock, and a thread that maps memory
    // meanwhile would queue behind it and every other thread's page fault behind that.
    constexpr quintptr kStep = 2 * 1024 * 1024;
    const quintptr end = quintptr(block) + quintptr(bytes);
    for (quintptr at = quintptr(block) & ~(kPage - 1); at < end; at += kStep) {
        if (madvise(reinterpret_cast<void*>(at), std::min(kStep, end - at), MADV_POPULATE_WRITE) != 0)
            return;
    }
#else
    Q_UNUSED(block);
    Q_UNUSED(bytes);
#endif
}

#ifdef KORU42_TUNABLE_HEAP
namespace {
constexpr size_t kHeapReserve = size_t(1) << 30;
constexpr int kLargestHeapBlock = 32 * 1024 * 1024; // the most the C library allows
} // namespace
#endif

void prepareLargePageHeap() {
#ifdef KORU42_TUNABLE_HEAP
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    // Never shrink the heap: the reserved range would come back without the advice.
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
    // Grow the heap once by the reserve: a block larger than its free top forces the growth, and the
    // pad makes it a gigabyte. Only address space; pages are backed when first written.
    const size_t freeTop = mallinfo2().keepcost;
    if (freeTop >= size_t(kLargestHeapBlock) / 2)
        return;
    mallopt(M_TOP_PAD, int(kHeapReserve));
    char* const before = static_cast<char*>(sbrk(0));
    // Kept in a volatile so the compiler cannot drop the allocation as unused.
    static void* volatile probe;
    probe = malloc(freeTop + 64 * 1024);
    char* const after = static_cast<char*>(sbrk(0));
    free(probe);
    mallopt(M_TOP_PAD, 128 * 1024); // the library's default, for any growth beyond the reserve
    if (before != reinterpret_cast<char*>(-1) && after > before)
        adviseLargePages(before, after - before);
#endif
}

void releaseFreeMemory() {
#ifdef KORU42_TUNABLE_HEAP
    malloc_trim(kHeapReserve);
#endif
}

} // namespace koru42
