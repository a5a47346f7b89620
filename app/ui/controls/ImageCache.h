#pragma once

class QQmlEngine;

namespace koru42 {

// Gives the engine's pictures a disk cache in the per-user cache directory, so that logos and
// posters seen before load without the network.
void installImageCache(QQmlEngine* engine);

} // namespace koru42
