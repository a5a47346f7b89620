#include "PipController.h"

#include <QWindow>

namespace koru42 {

void PipController::init(std::unique_ptr<WindowControl> window) {
    window_ = std::move(window);
    if (!window_ || available_)
        return;
    available_ = true;
    Q_EMIT availableChanged();
}

void PipController::init(QWindow* window) {
    init(controlWindow(window));
}

void PipController::enter() {
    if (!available_ || active_ || !window_)
        return;
    savedBounds_ = window_->bounds();
    // The root swaps its interface for the picture before the window shrinks, so the normal
    // interface never lays itself out at the small size.
    active_ = true;
    Q_EMIT activeChanged();
    const QRect screen = window_->firstScreen();
    window_->setTitleBarHidden(true);
    window_->setMinimumSize(kMinimumSize);
    window_->setAspectRatio(kAspectRatio);
    window_->setSize(kSize);
    window_->setPosition(QPoint(screen.x() + screen.width() - kSize.width() - kRightMargin,
                                screen.y() + screen.height() - kSize.height() - kBottomMargin));
    window_->setAlwaysOnTop(true);
}

void PipController::exit() {
    if (!active_)
        return;
    if (window_) {
        window_->setAlwaysOnTop(false);
        window_->setAspectRatio(0);
        window_->setTitleBarHidden(false);
        // The minimum size is left at the small window's.
        if (savedBounds_)
            window_->setBounds(*savedBounds_);
    }
    active_ = false;
    Q_EMIT activeChanged();
}

void PipController::startDrag() {
    if (active_ && window_)
        window_->startDrag();
}

} // namespace koru42
