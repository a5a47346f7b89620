/*
 * Turns one finger drag on the player into one gesture. begin records where the drag starts, and
 * move adds each step to a running total. Once the total has travelled kDecideDistance, decide
 * picks the kind a single time from the main direction and from where the drag began, and that
 * kind holds until end. Seek targets and the two levels change while the finger moves. Seeks, zaps
 * and the two sheets are asked for only at end, and only when the drag went past their thresholds.
 */
#include "PlayerDrag.h"

#include "Localization.h"
#include "PlayTime.h"
#include "PlaybackLevels.h"

#include <QtMath>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace koru42 {

namespace {

constexpr double kDecideDistance = 14; // px a drag travels before its kind is decided
constexpr double kSeekSpanMs = 90'000; // a drag across the whole width

// Rounds to whole percent, so 0.456 gives "46 %".
QString percent(double level) {
    return QString::number(qRound(level * 100)) + QStringLiteral(" %");
}

} // namespace

PlayerDrag::PlayerDrag(QObject* parent) : QObject(parent) {}

void PlayerDrag::setLevels(PlaybackLevels* levels) {
    if (levels_ == levels)
        return;
    levels_ = levels;
    Q_EMIT inputsChanged();
}

void PlayerDrag::setKind(Kind kind) {
    if (kind_ == kind)
        return;
    kind_ = kind;
    Q_EMIT kindChanged();
}

void PlayerDrag::begin(double x, double y) {
    start_ = QPointF(x, y);
    total_ = QPointF();
    dragging_ = true;
    // Setting the kind back to None makes the next move start the decision again from a zero
    // total.
    setKind(Kind::None);
}

void PlayerDrag::decide() {
    const double dx = total_.x();
    const double dy = total_.y();
    const double width = size_.width();
    const double height = size_.height();
    // The start point as a fraction of the width. An unknown width gives 0.5, which counts as the
    // middle for ListUp and as the right side for Volume.
    const double x = width > 0 ? start_.x() / width : 0.5;
    Kind kind;
    // The sideways test comes first, so a mostly sideways drag from the top edge is a seek or zap
    // and never FavoritesDown. A total of (20, 5) goes across, and (5, 20) goes to the vertical
    // cases.
    if (std::abs(dx) > std::abs(dy)) {
        kind = live_ ? Kind::Channel : Kind::Seek;
        // The seek is measured from the position at the moment of decision. total_ already holds
        // the distance travelled before the decision, so that distance counts toward the seek.
        seekBase_ = positionMs_;
    } else if (start_.y() < 0.2 * height && dy > 0) {
        kind = Kind::FavoritesDown;
    } else if (dy < 0 && x > 0.33 && x < 0.67) {
        kind = Kind::ListUp;
    } else if (x >= 0.5) {
        kind = Kind::Volume;
        // The level starts from the stored value, or from full when no levels object is set.
        level_ = levels_ ? levels_->volume() : 1.0;
    } else {
        kind = Kind::Brightness;
        level_ = levels_ ? levels_->brightness() : 1.0;
    }
    setKind(kind);
}

void PlayerDrag::move(double dx, double dy) {
    if (!dragging_)
        return;
    total_ += QPointF(dx, dy);
    if (kind_ == Kind::None) {
        // For example, a total of (10, 9) is about 13.5 px and stays undecided.
        if (std::hypot(total_.x(), total_.y()) < kDecideDistance)
            return;
        decide();
    }
    switch (kind_) {
    case Kind::Seek: {
        const double width = std::max(1.0, size_.width());
        // A full width of travel seeks kSeekSpanMs. With a width of 1000 and a total of +250 px,
        // the target is 22,500 ms past seekBase_.
        double target = std::round(seekBase_ + total_.x() / width * kSeekSpanMs);
        target = std::max(0.0, target);
        // A duration of 0, such as live or unknown, leaves only the lower bound of 0.
        if (durationMs_ > 0)
            target = std::min(target, durationMs_);
        seekTarget_ = qint64(target);
        Q_EMIT readout(formatPosition(std::chrono::milliseconds(*seekTarget_)) + QStringLiteral(" / ") +
                       formatPosition(std::chrono::milliseconds(qint64(durationMs_))));
        break;
    }
    case Kind::Volume:
    case Kind::Brightness: {
        const double height = std::max(1.0, size_.height());
        // Uses only this step's dy, so upward travel (negative dy) raises the level. 0.8 of the
        // height covers the whole range: with a height of 500, -40 px raises the level by 0.1.
        level_ = std::clamp(level_ - dy / (height * 0.8), 0.0, 1.0);
        if (kind_ == Kind::Volume) {
            if (levels_)
                levels_->setVolume(level_);
            Q_EMIT readout(koru42::tr(QStringLiteral("Lautstärke")) + QLatin1Char(' ') + percent(level_));
        } else {
            if (levels_)
                levels_->setBrightness(level_);
            Q_EMIT readout(koru42::tr(QStringLiteral("Helligkeit")) + QLatin1Char(' ') + percent(level_));
        }
        break;
    }
    default:
        break;
    }
}

void PlayerDrag::end() {
    if (!dragging_)
        return;
    dragging_ = false;
    const double dx = total_.x();
    const double dy = total_.y();
    switch (kind_) {
    case Kind::Seek:
        // seekTarget_ is set only after a move that happened while the kind was Seek. Resetting it
        // keeps a later drag from sending a stale target.
        if (seekTarget_)
            Q_EMIT seekRequested(*seekTarget_);
        seekTarget_.reset();
        Q_EMIT readoutDone();
        break;
    case Kind::Channel:
        // Pulling the picture to the right brings the previous channel, to the left the next.
        if (std::abs(dx) > 0.15 * size_.width())
            Q_EMIT zapRequested(dx > 0 ? -1 : 1);
        break;
    case Kind::Volume:
    case Kind::Brightness:
        Q_EMIT readoutDone();
        break;
    case Kind::ListUp:
        // The drag must end at least 12% of the height upward. With a height of 600, dy must be
        // below -72.
        if (dy < -0.12 * size_.height())
            Q_EMIT listSheetRequested();
        break;
    case Kind::FavoritesDown:
        if (dy > 0.12 * size_.height())
            Q_EMIT favoritesSheetRequested();
        break;
    case Kind::None:
        break;
    }
    // Resetting the kind tells observers that the drag is over.
    setKind(Kind::None);
}

} // namespace koru42
