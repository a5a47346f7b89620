#include "M3uParser.h"

#include <simdjson.h>

#include <cstddef>
#include <cstdint>

namespace {

bool validUtf8(const koru42::Utf8Text& text) {
    return simdjson::validate_utf8(text.view().data(), size_t(text.size()));
}

} // namespace

// Any bytes: the parser must neither crash nor read out of bounds, every entry it returns must come
// from an address line, and every text it cuts out must be whole UTF-8.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const koru42::ParsedCatalog catalog =
        koru42::parseM3u(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const koru42::ParsedItem& item : catalog.items) {
        if (item.streamUrl.isEmpty() || item.streamUrl.view().startsWith('#'))
            __builtin_trap();
        if (!validUtf8(item.name) || !validUtf8(item.streamUrl) ||
            (item.categoryExternalId && !validUtf8(*item.categoryExternalId)))
            __builtin_trap();
        koru42::normalizeNameUtf8(item.name.bytes());
        koru42::isSeparatorName(item.name.view());
    }
    return 0;
}
