#include "CatchupMode.h"

namespace koru42 {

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
