/*
 * Builds an entry's identity key: its kind name and "|", then the external id if set (even an
 * empty one), else a non-empty stream URL, else "name:" plus the name.
 */
#include "ItemKey.h"

namespace koru42 {

QString itemKeyOf(MediaKind kind, const std::optional<QString>& externalId, const QString& streamUrl,
                  const QString& name) {
    const QString prefix = mediaKindName(kind) + QLatin1Char('|');
    if (externalId)
        return prefix + *externalId;
    if (!streamUrl.isEmpty())
        return prefix + streamUrl;
    return prefix + QStringLiteral("name:") + name;
}

QString favoriteKey(const MediaItem& item) {
    return itemKeyOf(item.kind, item.externalId, item.streamUrl, item.name);
}

} // namespace koru42
