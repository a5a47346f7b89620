#pragma once

#include <QString>

class QQmlEngine;

namespace koru42 {

// Gives the engine's pictures a disk cache in `directory`, so that logos and posters seen before
// load without the network, and the painted star (image://star). Call before the engine loads
// anything.
void installImageCache(QQmlEngine* engine, const QString& directory);
// The per-user cache directory for pictures.
QString defaultImageCacheDirectory();

} // namespace koru42
