#pragma once

#include "CatalogNames.h"
#include "ParsedCatalog.h"

#include <QByteArrayView>
#include <QString>

namespace koru42 {

// Reads the whole text of an M3U list (UTF-8) in one pass. Never fails: lines it cannot use are
// skipped. Pure and safe on any thread.
// The entries' texts share the given buffer rather than copying it.
ParsedCatalog parseM3u(const QByteArray& utf8);
ParsedCatalog parseM3u(QByteArrayView utf8);
inline ParsedCatalog parseM3u(const QString& text) {
    return parseM3u(text.toUtf8());
}

// The kind of an M3U entry, from its stream address.
MediaKind m3uEntryKind(QStringView url);
MediaKind m3uEntryKind(QByteArrayView utf8Url);

// The first year in round or square brackets inside a name ("Title (1999)"), if any.
std::optional<QString> yearInName(const QString& name);

} // namespace koru42
