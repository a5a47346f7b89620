#pragma once

namespace koru42 {

// Registers the bundled "Inter" and "Space Grotesk" faces and makes Inter the application font.
void loadBundledFonts();

} // namespace koru42
