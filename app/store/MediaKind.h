#pragma once

#include <QString>

#include <array>
#include <optional>

namespace koru42 {

// The kind of a catalog entry; stored by name in the database.
enum class MediaKind { live, movie, series };

inline constexpr std::array<MediaKind, 3> kAllMediaKinds{MediaKind::live, MediaKind::movie,
                                                         MediaKind::series};

QString mediaKindName(MediaKind kind);
std::optional<MediaKind> mediaKindFromName(QStringView name);

// Where a playlist comes from; the demo playlist is stored with the kind "demo" instead.
enum class SourceKind { xtream, m3u };

QString sourceKindName(SourceKind kind);
std::optional<SourceKind> sourceKindFromName(QStringView name);

inline const QString kDemoPlaylistKind = QStringLiteral("demo");

} // namespace koru42
