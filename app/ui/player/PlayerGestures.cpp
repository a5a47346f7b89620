/*
 * Maps the player's keys, double taps and long presses to request signals, and keeps the single
 * line of text shown over the picture. flash shows text for a scaled time, hold keeps it while a
 * drag reports, and flashClear lets it go 500 ms later. flashTimer_ empties the text when it runs
 * out. keyPressed tries its cases in a fixed order, and the first case that matches decides: media
 * keys, restart, embedded view, visible controls, digits, OK, live zapping and sheets, then
 * seeking. Keys that match no case return false and are passed on.
 */
#include "PlayerGestures.h"

#include <algorithm>
#include <cmath>

namespace koru42 {

namespace {

// Seconds per seek step: arrow keys and double taps use kKeySeekSeconds, and rewind and forward
// keys use kMediaSeekSeconds.
constexpr int kKeySeekSeconds = 10;
constexpr int kMediaSeekSeconds = 30;

bool isOk(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}
bool isMediaPlayKey(int key) {
    return key == Qt::Key_MediaTogglePlayPause || key == Qt::Key_MediaPlay || key == Qt::Key_MediaPause;
}
// Key_7 gives 7. Any other key gives -1.
int digitOf(int key) {
    return key >= Qt::Key_0 && key <= Qt::Key_9 ? key - Qt::Key_0 : -1;
}
bool isZapUp(int key) {
    return key == Qt::Key_Up || key == Qt::Key_ChannelUp || key == Qt::Key_PageUp || key == Qt::Key_MediaNext;
}
bool isZapDown(int key) {
    return key == Qt::Key_Down || key == Qt::Key_ChannelDown || key == Qt::Key_PageDown ||
           key == Qt::Key_MediaPrevious;
}

} // namespace

PlayerGestures::PlayerGestures(QObject* parent) : QObject(parent) {
    // Single shot, so each message clears once. The timeout empties the text.
    flashTimer_.setSingleShot(true);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        flashText_.clear();
        Q_EMIT flashTextChanged();
    });
}

void PlayerGestures::setControlsVisibility(ControlsVisibility* controls) {
    if (controls_ == controls)
        return;
    controls_ = controls;
    Q_EMIT inputsChanged();
}

void PlayerGestures::setDigits(ChannelDigits* digits) {
    if (digits_ == digits)
        return;
    // Cutting the old object's connections stops its flash requests from reaching this object.
    if (digits_)
        disconnect(digits_, nullptr, this, nullptr);
    digits_ = digits;
    if (digits_)
        connect(digits_, &ChannelDigits::flashRequested, this, &PlayerGestures::flash);
    Q_EMIT inputsChanged();
}

void PlayerGestures::setDrag(PlayerDrag* drag) {
    if (drag_ == drag)
        return;
    if (drag_)
        disconnect(drag_, nullptr, this, nullptr);
    drag_ = drag;
    if (drag_) {
        // A drag's readout stays shown for as long as the drag reports. readoutDone starts the
        // short clear.
        connect(drag_, &PlayerDrag::readout, this, &PlayerGestures::hold);
        connect(drag_, &PlayerDrag::readoutDone, this, &PlayerGestures::flashClear);
    }
    Q_EMIT inputsChanged();
}

int PlayerGestures::scaled(int ms) const {
    // The result is never below 1 ms. For example, 700 ms at scale 0.01 gives 7 ms, and scale 0
    // still gives 1.
    return std::max(1, int(std::lround(ms * timeScale_)));
}

bool PlayerGestures::controlsShown() const {
    return controls_ && controls_->shown();
}

void PlayerGestures::showControls() {
    if (controls_)
        controls_->show();
}

void PlayerGestures::flash(const QString& text, int ms) {
    // Stopping first gives the newest message its full time, even if an older message was still
    // showing.
    flashTimer_.stop();
    flashText_ = text;
    Q_EMIT flashTextChanged();
    flashTimer_.start(scaled(ms));
}

void PlayerGestures::hold(const QString& text) {
    // No timer is started, so the text stays until another message or flashClear.
    flashTimer_.stop();
    flashText_ = text;
    Q_EMIT flashTextChanged();
}

void PlayerGestures::flashClear() {
    flashTimer_.stop();
    // The text stays for another scaled 500 ms and then clears.
    flashTimer_.start(scaled(500));
}

void PlayerGestures::seekBy(int seconds) {
    // For example, -10 gives -10000 ms and flashes "−10 s".
    Q_EMIT seekRelativeRequested(seconds * 1000);
    // Forward steps show "+", backward ones the minus sign.
    flash((seconds >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
          QString::number(std::abs(seconds)) + QStringLiteral(" s"));
}

bool PlayerGestures::keyPressed(int key, bool autoRepeat) {
    // Media play keys are consumed in every state. Auto repeats do nothing but are still consumed.
    if (isMediaPlayKey(key)) {
        if (!autoRepeat) {
            if (key == Qt::Key_MediaTogglePlayPause)
                Q_EMIT togglePlayRequested();
            else if (key == Qt::Key_MediaPlay)
                Q_EMIT playRequested();
            else
                Q_EMIT pauseRequested();
        }
        return true;
    }
    // R (no other key of the player uses it) restarts the running programme of a live channel, with
    // or without the controls shown, embedded or full screen.
    if (live_ && key == kRestartKey) {
        if (!autoRepeat)
            Q_EMIT restartRequested();
        return true;
    }
    // In the embedded view only OK is consumed, and it toggles full screen. Every other key goes
    // on.
    if (!fullscreen_) {
        if (!isOk(key))
            return false;
        if (!autoRepeat)
            Q_EMIT fullscreenToggleRequested();
        return true;
    }
    if (controlsShown()) {
        // Arrows move between the controls and OK activates them; the controls stay a while longer.
        controls_->scheduleHide();
        // Returning false passes the key on to the focused control.
        return false;
    }
    // Digits are handled only for live channels that have a digits object. Otherwise they fall
    // through to the later cases and end unconsumed.
    if (const int digit = digitOf(key); live_ && digits_ && digit >= 0) {
        if (!autoRepeat)
            digits_->type(digit);
        return true;
    }
    if (isOk(key)) {
        if (!autoRepeat) {
            showControls();
            Q_EMIT focusPlayRequested();
        }
        return true;
    }
    if (live_) {
        if (isZapUp(key) || isZapDown(key)) {
            // Auto repeats are not filtered here, so holding the key keeps zapping.
            Q_EMIT zapRequested(isZapUp(key) ? 1 : -1, true);
            return true;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            if (!autoRepeat) {
                if (key == Qt::Key_Left)
                    Q_EMIT channelSheetRequested();
                else
                    Q_EMIT favoritesSheetRequested();
            }
            return true;
        }
        // Other keys on a live channel, Up and Down excepted, go unconsumed.
        return false;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        // Repeats are allowed, so holding the key seeks further in 10 s steps.
        seekBy(key == Qt::Key_Left ? -kKeySeekSeconds : kKeySeekSeconds);
        return true;
    }
    if (key == Qt::Key_AudioRewind || key == Qt::Key_AudioForward) {
        seekBy(key == Qt::Key_AudioRewind ? -kMediaSeekSeconds : kMediaSeekSeconds);
        return true;
    }
    // For films, Up and Down bring up the controls and focus play.
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!autoRepeat) {
            showControls();
            Q_EMIT focusPlayRequested();
        }
        return true;
    }
    return false;
}

// Releases follow the press rules loosely: media keys are always consumed, and OK is consumed
// unless the controls show.
bool PlayerGestures::keyReleased(int key, bool) {
    if (isMediaPlayKey(key))
        return true;
    if (!fullscreen_)
        return isOk(key);
    if (controlsShown()) {
        controls_->scheduleHide();
        return false;
    }
    return isOk(key);
}

void PlayerGestures::doubleTap(double x) {
    // The first tap of the two must not toggle the controls.
    if (controls_)
        controls_->cancelTap();
    // The tap as a fraction of the width. An unknown width gives 0.5, which toggles full screen.
    const double at = size_.width() > 0 ? x / size_.width() : 0.5;
    // The middle 30% toggles full screen. With a width of 1000, a tap at 400 (0.4) toggles, and a
    // tap at 800 (0.8) goes forward.
    if (at > 0.35 && at < 0.65) {
        Q_EMIT fullscreenToggleRequested();
        return;
    }
    // At or below 0.35 the direction is backward, and from 0.65 it is forward.
    const int direction = at >= 0.65 ? 1 : -1;
    if (live_)
        Q_EMIT zapRequested(direction, false);
    else
        seekBy(direction * kKeySeekSeconds);
}

// Only live channels react. For other playback a long press does nothing.
void PlayerGestures::longPress() {
    if (live_)
        Q_EMIT channelSheetRequested();
}

} // namespace koru42
