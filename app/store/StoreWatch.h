#pragma once

#include "StoreWorker.h"

#include <memory>

namespace koru42 {

// The subscriber's handle of a re-emitting query. The query stops when the handle is destroyed or
// cancelled; a result already on its way is dropped.
class StoreWatch {
public:
    StoreWatch() = default;
    explicit StoreWatch(std::shared_ptr<WatchEntry> entry) : entry_(std::move(entry)) {}
    StoreWatch(StoreWatch&&) noexcept = default;
    StoreWatch& operator=(StoreWatch&& other) noexcept {
        if (this != &other) {
            cancel();
            entry_ = std::move(other.entry_);
        }
        return *this;
    }
    StoreWatch(const StoreWatch&) = delete;
    StoreWatch& operator=(const StoreWatch&) = delete;
    ~StoreWatch() { cancel(); }

    void cancel() {
        if (entry_)
            entry_->cancelled = true;
        entry_.reset();
    }
    bool isActive() const { return entry_ != nullptr; }

private:
    std::shared_ptr<WatchEntry> entry_;
};

} // namespace koru42
