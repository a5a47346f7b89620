#ifdef _WIN32

#include "KeepAwake.h"

#include "WinPower.h"

namespace koru42 {

namespace {

// The request belongs to the calling thread: set and cleared on the UI thread only.
class ExecutionStateKeepAwake : public KeepAwake {
public:
    ~ExecutionStateKeepAwake() override { setActive(false); }

    void setActive(bool active) override {
        if (active == active_)
            return;
        active_ = active;
        win32::keepDisplayAwake(active);
    }

private:
    bool active_ = false;
};

} // namespace

std::unique_ptr<KeepAwake> createKeepAwake() {
    return std::make_unique<ExecutionStateKeepAwake>();
}

} // namespace koru42

#endif
