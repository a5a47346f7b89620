#include "ControlsVisibility.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <algorithm>
#include <cmath>

namespace koru42 {

ControlsVisibility::ControlsVisibility(QObject* parent) : QObject(parent) {
    hideTimer_.setSingleShot(true);
    tapTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &ControlsVisibility::hide);
    connect(&tapTimer_, &QTimer::timeout, this, &ControlsVisibility::toggle);
}

void ControlsVisibility::setKeyboardMode(bool on) {
    if (keyboardMode_ == on)
        return;
    keyboardMode_ = on;
    Q_EMIT keyboardModeChanged();
}

int ControlsVisibility::scaled(int ms) const {
    return std::max(1, int(std::lround(ms * timeScale_)));
}

void ControlsVisibility::show() {
    if (!shown_) {
        shown_ = true;
        Q_EMIT shownChanged();
    }
    scheduleHide();
}

void ControlsVisibility::hide() {
    hideTimer_.stop();
    // Asked while the controls are still enabled: once disabled they have already dropped the focus
    // to whatever scope holds them, and the view could no longer tell that it was theirs.
    Q_EMIT focusSurfaceRequested();
    if (shown_) {
        shown_ = false;
        Q_EMIT shownChanged();
    }
}

void ControlsVisibility::toggle() {
    if (shown_)
        hide();
    else
        show();
}

void ControlsVisibility::scheduleHide() {
    hideTimer_.stop();
    if (shown_)
        hideTimer_.start(scaled(keyboardMode_ ? 5000 : 3000));
}

void ControlsVisibility::tap() {
    const int interval = qGuiApp ? qGuiApp->styleHints()->mouseDoubleClickInterval() : 400;
    tapTimer_.start(scaled(interval));
}

} // namespace koru42
