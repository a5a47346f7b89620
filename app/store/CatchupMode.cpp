/*
 * Decides whether a provider's archive still holds a programme, and turns catch-up modes into
 * their stored names and back. Parsing compares against catchupModeName, so both directions share
 * one spelling.
 */
#include "CatchupMode.h"

namespace koru42 {

bool archiveHolds(std::optional<qint64> days, qint64 start, qint64 end, qint64 now) {
    const qint64 reach = days.value_or(kUnstatedArchiveDays);
    // With days unstated the reach is 7 days, so at now = 1,000,000 a start at or after 1,000,000
    // − 604,800 = 395,200 qualifies. A reach of 0 or less never holds anything, and neither does
    // an empty programme or one that has not begun.
    return reach > 0 && end > start && start < now && start >= now - reach * 24 * 3600;
}

QString catchupModeName(CatchupMode mode) {
    switch (mode) {
    case CatchupMode::defaultMode:
        return QStringLiteral("default");
    case CatchupMode::append:
        return QStringLiteral("append");
    case CatchupMode::shift:
        return QStringLiteral("shift");
    case CatchupMode::flussonic:
        return QStringLiteral("flussonic");
    case CatchupMode::xc:
        return QStringLiteral("xc");
    }
    return {};
}

std::optional<CatchupMode> catchupModeFromName(QStringView name) {
    const QString folded = name.trimmed().toString().toLower();
    for (const CatchupMode mode : kAllCatchupModes) {
        if (folded == catchupModeName(mode))
            return mode;
    }
    if (folded == u"fs" || folded == u"flussonic-hls" || folded == u"flussonic-ts")
        return CatchupMode::flussonic;
    return std::nullopt;
}

} // namespace koru42
