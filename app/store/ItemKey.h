#pragma once

#include "Records.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace koru42 {

// Everything the user attaches to an entry is stored under its item key, because row ids change
// with every re-import. The key is the kind's name, "|", and the first of: the external id (an
// empty one counts), the non-empty stream address, or "name:" + the name.
QString favoriteKey(const MediaItem& item);
QString itemKeyOf(MediaKind kind, const std::optional<QString>& externalId, const QString& streamUrl,
                  const QString& name);
// The same rule over UTF-8 texts, as the importer holds them.
QByteArray itemKeyOf(MediaKind kind, std::optional<QByteArrayView> externalId, QByteArrayView streamUrl,
                     QByteArrayView name);

// The same rule in SQL over a media_items row; both forms give identical text for every row.
inline constexpr const char* kItemKeySql =
    "kind || '|' || COALESCE(external_id, NULLIF(stream_url, ''), 'name:' || name)";

} // namespace koru42
