/*
 * Collects typed digits and keeps only the last four. Each digit restarts a single-shot pause
 * timer, and when the timer ends `finish` turns the digits into one requested number.
 */
#include "ChannelDigits.h"

#include <algorithm>
#include <cmath>

namespace koru42 {

ChannelDigits::ChannelDigits(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ChannelDigits::finish);
}

void ChannelDigits::type(int digit) {
    timer_.stop();
    // Appending before `right(4)` drops the oldest digit: typing 1, 2, 3, 4, 5 leaves "2345".
    digits_ = (digits_ + QString::number(digit)).right(4);
    Q_EMIT digitsChanged();
    Q_EMIT flashRequested(digits_ + QStringLiteral(" _"), 3000);
    timer_.start(std::max(1, int(std::lround(1500 * timeScale_))));
}

void ChannelDigits::finish() {
    bool ok = false;
    const int number = digits_.toInt(&ok);
    digits_.clear();
    Q_EMIT digitsChanged();
    Q_EMIT numberRequested(ok ? number : 0);
}

} // namespace koru42
