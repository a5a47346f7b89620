/*
 * Converts entry kinds and playlist source kinds to and from the names kept in the database;
 * parsing is an exact, case-sensitive match and gives nullopt for any unknown name.
 */
#include "MediaKind.h"

namespace koru42 {

QString mediaKindName(MediaKind kind) {
    switch (kind) {
    case MediaKind::live:
        return QStringLiteral("live");
    case MediaKind::movie:
        return QStringLiteral("movie");
    case MediaKind::series:
        return QStringLiteral("series");
    }
    // Reached only by a value outside the three enumerators, which gets an empty name.
    return {};
}

std::optional<MediaKind> mediaKindFromName(QStringView name) {
    for (MediaKind kind : kAllMediaKinds) {
        if (name == mediaKindName(kind))
            return kind;
    }
    return std::nullopt;
}

QString sourceKindName(SourceKind kind) {
    return kind == SourceKind::xtream ? QStringLiteral("xtream") : QStringLiteral("m3u");
}

std::optional<SourceKind> sourceKindFromName(QStringView name) {
    if (name == u"xtream")
        return SourceKind::xtream;
    if (name == u"m3u")
        return SourceKind::m3u;
    return std::nullopt;
}

} // namespace koru42
