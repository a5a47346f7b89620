/*
 * Gives the version text and build number that the build settings compile in.
 */
#include "AppVersion.h"

namespace koru42 {

QString appVersionText() {
    return QStringLiteral(KORU42_APP_VERSION);
}

qint64 appBuildNumber() {
    bool ok = false;
    // Surrounding whitespace is ignored; any other non-digit text gives 0.
    const qint64 build = QStringLiteral(KORU42_BUILD_NUMBER).trimmed().toLongLong(&ok);
    return ok ? build : 0;
}

} // namespace koru42
