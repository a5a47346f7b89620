#pragma once

#include <QString>

namespace koru42 {

// The short form of an entry's name for small name tiles: "Das Erste HD" → "DE", "arte" → "ART".
// Quality tags (HD, FHD, UHD, SD, 4K, HEVC) are not words of the name.
QString initials(const QString& name);

} // namespace koru42
