/*
 * Turns a playback position into the player's clock text, showing hours only when there are any.
 */
#include "PlayTime.h"

namespace koru42 {

QString formatPosition(std::chrono::milliseconds position) {
    // Negative positions count as zero; for example 3 723 500 ms gives 3723 s, so h=1, m=2, s=3
    // and "1:02:03".
    const long long total = std::max<long long>(0, position.count() / 1000);
    const long long h = total / 3600;
    const long long m = (total / 60) % 60;
    const long long s = total % 60;
    const QString seconds = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return QStringLiteral("%1:%2").arg(m).arg(seconds);
    return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(seconds);
}

} // namespace koru42
