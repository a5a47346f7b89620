#include "data/import/M3uParser.h"

#include <cstddef>
#include <cstdint>

// Any bytes: the parser must neither crash nor read out of bounds, and every entry it returns must
// come from an address line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const koru42::ParsedCatalog catalog =
        koru42::parseM3u(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const koru42::ParsedItem& item : catalog.items) {
        if (item.streamUrl.isEmpty() || item.streamUrl.startsWith(u'#'))
            __builtin_trap();
        koru42::normalizeName(item.name);
        koru42::isSeparatorName(item.name);
    }
    return 0;
}
