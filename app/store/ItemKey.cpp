/*
 * Builds the text key an entry's user data is stored under, from its kind and either its external
 * id, stream address or name. The QString overload converts to UTF-8 and calls the byte form.
 */
#include "ItemKey.h"

namespace koru42 {

QString itemKeyOf(MediaKind kind, const std::optional<QString>& externalId, const QString& streamUrl,
                  const QString& name) {
    // The UTF-8 copy lives in a named local so that the view passed on still points at valid bytes
    // during the call.
    const QByteArray id = externalId ? externalId->toUtf8() : QByteArray();
    return QString::fromUtf8(itemKeyOf(kind, externalId ? std::optional<QByteArrayView>(id) : std::nullopt,
                                       streamUrl.toUtf8(), name.toUtf8()));
}

QByteArray itemKeyOf(MediaKind kind, std::optional<QByteArrayView> externalId, QByteArrayView streamUrl,
                     QByteArrayView name) {
    const QByteArrayView kindName = kind == MediaKind::live    ? QByteArrayView("live")
                                    : kind == MediaKind::movie ? QByteArrayView("movie")
                                                               : QByteArrayView("series");
    const QByteArrayView tail = externalId ? *externalId : streamUrl;
    const bool byName = !externalId && streamUrl.isEmpty();
    QByteArray key;
    // The 6 covers "|" plus "name:". For a live entry with stream "s1", the key is "live|s1".
    key.reserve(kindName.size() + 6 + (byName ? name.size() : tail.size()));
    key.append(kindName).append('|');
    if (byName)
        key.append("name:").append(name);
    else
        key.append(tail);
    return key;
}

QString favoriteKey(const MediaItem& item) {
    return itemKeyOf(item.kind, item.externalId, item.streamUrl, item.name);
}

} // namespace koru42
