#include "MemoryAdvice.h"

#ifdef __linux__
#include <sys/mman.h>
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

} // namespace koru42
