#include "PlayerGestures.h"

#include "Localization.h"
#include "PlayTime.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace koru42 {

namespace {

constexpr double kDecideDistance = 14; // px a drag travels before its kind is decided
constexpr double kSeekSpanMs = 90'000; // a drag across the whole width
constexpr int kKeySeekSeconds = 10;
constexpr int kMediaSeekSeconds = 30;

// Shared by every player view for the whole run.
double gVolumeLevel = 1.0;
double gBrightnessLevel = 1.0;

bool isOk(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Select;
}
bool isMediaPlayKey(int key) {
    return key == Qt::Key_MediaTogglePlayPause || key == Qt::Key_MediaPlay || key == Qt::Key_MediaPause;
}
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
QString percent(double level) {
    return QString::number(qRound(level * 100)) + QStringLiteral(" %");
}

} // namespace

PlayerGestures::PlayerGestures(QObject* parent) : QObject(parent) {
    for (QTimer* timer : {&hideTimer_, &flashTimer_, &digitTimer_, &tapTimer_})
        timer->setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, &PlayerGestures::hideControls);
    connect(&tapTimer_, &QTimer::timeout, this, &PlayerGestures::toggleControls);
    connect(&flashTimer_, &QTimer::timeout, this, [this] {
        flashText_.clear();
        emit flashTextChanged();
    });
    connect(&digitTimer_, &QTimer::timeout, this, &PlayerGestures::finishDigits);
}

double PlayerGestures::volumeLevel() {
    return gVolumeLevel;
}
double PlayerGestures::brightnessLevel() {
    return gBrightnessLevel;
}

void PlayerGestures::setKeyboardMode(bool on) {
    if (keyboardMode_ == on)
        return;
    keyboardMode_ = on;
    emit inputsChanged();
}

int PlayerGestures::scaled(int ms) const {
    return std::max(1, int(std::lround(ms * timeScale_)));
}

void PlayerGestures::showControls() {
    if (!controlsVisible_) {
        controlsVisible_ = true;
        emit controlsVisibleChanged();
    }
    scheduleHide();
}

void PlayerGestures::hideControls() {
    hideTimer_.stop();
    // Asked while the controls are still enabled: once disabled they have already dropped the focus
    // to whatever scope holds them, and the view could no longer tell that it was theirs.
    emit focusSurfaceRequested();
    if (controlsVisible_) {
        controlsVisible_ = false;
        emit controlsVisibleChanged();
    }
}

void PlayerGestures::toggleControls() {
    if (controlsVisible_)
        hideControls();
    else
        showControls();
}

void PlayerGestures::scheduleHide() {
    hideTimer_.stop();
    if (controlsVisible_)
        hideTimer_.start(scaled(keyboardMode_ ? 5000 : 3000));
}

void PlayerGestures::flash(const QString& text, int ms) {
    flashTimer_.stop();
    flashText_ = text;
    emit flashTextChanged();
    flashTimer_.start(scaled(ms));
}

void PlayerGestures::flashClear() {
    flashTimer_.stop();
    flashTimer_.start(scaled(500));
}

void PlayerGestures::seekBy(int seconds) {
    emit seekRelativeRequested(seconds * 1000);
    // Forward steps show "+", backward ones the minus sign.
    flash((seconds >= 0 ? QStringLiteral("+") : QStringLiteral("\u2212")) +
          QString::number(std::abs(seconds)) + QStringLiteral(" s"));
}

void PlayerGestures::typeDigit(int digit) {
    digitTimer_.stop();
    digits_ = (digits_ + QString::number(digit)).right(4);
    flash(digits_ + QStringLiteral(" _"), 3000);
    digitTimer_.start(scaled(1500));
}

void PlayerGestures::finishDigits() {
    bool ok = false;
    const int number = digits_.toInt(&ok);
    digits_.clear();
    emit channelNumberRequested(ok ? number : 0);
}

bool PlayerGestures::keyPressed(int key, bool autoRepeat) {
    if (isMediaPlayKey(key)) {
        if (!autoRepeat) {
            if (key == Qt::Key_MediaTogglePlayPause)
                emit togglePlayRequested();
            else if (key == Qt::Key_MediaPlay)
                emit playRequested();
            else
                emit pauseRequested();
        }
        return true;
    }
    if (!fullscreen_) {
        if (!isOk(key))
            return false;
        if (!autoRepeat)
            emit fullscreenToggleRequested();
        return true;
    }
    if (controlsVisible_) {
        // Arrows move between the controls and OK activates them; the controls stay a while longer.
        scheduleHide();
        return false;
    }
    if (const int digit = digitOf(key); live_ && digit >= 0) {
        if (!autoRepeat)
            typeDigit(digit);
        return true;
    }
    if (isOk(key)) {
        if (!autoRepeat) {
            showControls();
            emit focusPlayRequested();
        }
        return true;
    }
    if (live_) {
        if (isZapUp(key) || isZapDown(key)) {
            emit zapRequested(isZapUp(key) ? 1 : -1, true);
            return true;
        }
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            if (!autoRepeat) {
                if (key == Qt::Key_Left)
                    emit channelSheetRequested();
                else
                    emit favoritesSheetRequested();
            }
            return true;
        }
        return false;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        seekBy(key == Qt::Key_Left ? -kKeySeekSeconds : kKeySeekSeconds);
        return true;
    }
    if (key == Qt::Key_AudioRewind || key == Qt::Key_AudioForward) {
        seekBy(key == Qt::Key_AudioRewind ? -kMediaSeekSeconds : kMediaSeekSeconds);
        return true;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (!autoRepeat) {
            showControls();
            emit focusPlayRequested();
        }
        return true;
    }
    return false;
}

bool PlayerGestures::keyReleased(int key, bool) {
    if (isMediaPlayKey(key))
        return true;
    if (!fullscreen_)
        return isOk(key);
    if (controlsVisible_) {
        scheduleHide();
        return false;
    }
    return isOk(key);
}

void PlayerGestures::tap() {
    const int interval = qGuiApp ? qGuiApp->styleHints()->mouseDoubleClickInterval() : 400;
    tapTimer_.start(scaled(interval));
}

void PlayerGestures::doubleTap(double x) {
    tapTimer_.stop();
    const double at = size_.width() > 0 ? x / size_.width() : 0.5;
    if (at > 0.35 && at < 0.65) {
        emit fullscreenToggleRequested();
        return;
    }
    const int direction = at >= 0.65 ? 1 : -1;
    if (live_)
        emit zapRequested(direction, false);
    else
        seekBy(direction * kKeySeekSeconds);
}

void PlayerGestures::longPress() {
    if (live_)
        emit channelSheetRequested();
}

void PlayerGestures::dragStarted(double x, double y) {
    dragStart_ = QPointF(x, y);
    dragTotal_ = QPointF();
    dragging_ = true;
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        emit dragChanged();
    }
}

void PlayerGestures::decideDrag() {
    const double dx = dragTotal_.x();
    const double dy = dragTotal_.y();
    const double width = size_.width();
    const double height = size_.height();
    const double x = width > 0 ? dragStart_.x() / width : 0.5;
    if (std::abs(dx) > std::abs(dy)) {
        drag_ = live_ ? Drag::Channel : Drag::Seek;
        seekBase_ = positionMs_;
    } else if (dragStart_.y() < 0.2 * height && dy > 0) {
        drag_ = Drag::FavoritesDown;
    } else if (dy < 0 && x > 0.33 && x < 0.67) {
        drag_ = Drag::ListUp;
    } else if (x >= 0.5) {
        drag_ = Drag::Volume;
        level_ = gVolumeLevel;
    } else {
        drag_ = Drag::Brightness;
        level_ = gBrightnessLevel;
    }
    emit dragChanged();
}

void PlayerGestures::dragMoved(double dx, double dy) {
    if (!dragging_)
        return;
    dragTotal_ += QPointF(dx, dy);
    if (drag_ == Drag::None) {
        if (std::hypot(dragTotal_.x(), dragTotal_.y()) < kDecideDistance)
            return;
        decideDrag();
    }
    switch (drag_) {
    case Drag::Seek: {
        const double width = std::max(1.0, size_.width());
        double target = std::round(seekBase_ + dragTotal_.x() / width * kSeekSpanMs);
        target = std::max(0.0, target);
        if (durationMs_ > 0)
            target = std::min(target, durationMs_);
        seekTarget_ = qint64(target);
        flashTimer_.stop();
        flashText_ = formatPosition(std::chrono::milliseconds(*seekTarget_)) + QStringLiteral(" / ") +
                     formatPosition(std::chrono::milliseconds(qint64(durationMs_)));
        emit flashTextChanged();
        break;
    }
    case Drag::Volume:
    case Drag::Brightness: {
        const double height = std::max(1.0, size_.height());
        level_ = std::clamp(level_ - dy / (height * 0.8), 0.0, 1.0);
        flashTimer_.stop();
        if (drag_ == Drag::Volume) {
            gVolumeLevel = level_;
            emit volumeRequested(level_ * 100);
            flashText_ = koru42::tr(QStringLiteral("Lautstärke")) + QLatin1Char(' ') + percent(level_);
        } else {
            gBrightnessLevel = level_;
            emit brightnessChanged();
            flashText_ = koru42::tr(QStringLiteral("Helligkeit")) + QLatin1Char(' ') + percent(level_);
        }
        emit flashTextChanged();
        break;
    }
    default:
        break;
    }
}

void PlayerGestures::dragFinished() {
    if (!dragging_)
        return;
    dragging_ = false;
    const double dx = dragTotal_.x();
    const double dy = dragTotal_.y();
    switch (drag_) {
    case Drag::Seek:
        if (seekTarget_)
            emit seekRequested(*seekTarget_);
        seekTarget_.reset();
        flashClear();
        break;
    case Drag::Channel:
        // Pulling the picture to the right brings the previous channel, to the left the next.
        if (std::abs(dx) > 0.15 * size_.width())
            emit zapRequested(dx > 0 ? -1 : 1, false);
        break;
    case Drag::Volume:
    case Drag::Brightness:
        flashClear();
        break;
    case Drag::ListUp:
        if (dy < -0.12 * size_.height())
            emit listSheetRequested();
        break;
    case Drag::FavoritesDown:
        if (dy > 0.12 * size_.height())
            emit favoritesSheetRequested();
        break;
    case Drag::None:
        break;
    }
    if (drag_ != Drag::None) {
        drag_ = Drag::None;
        emit dragChanged();
    }
}

} // namespace koru42
