#pragma once

#include <memory>

namespace koru42 {

// Keeps the display from blanking while video plays. Where the system offers no way, it does nothing.
class KeepAwake {
public:
    virtual ~KeepAwake() = default;
    // Asks for (true) or gives back (false) the inhibition; repeating the current state does nothing.
    virtual void setActive(bool active) = 0;
};

// The implementation for this platform.
std::unique_ptr<KeepAwake> createKeepAwake();

} // namespace koru42
