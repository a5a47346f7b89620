#pragma once

#include <QString>

namespace koru42 {

// The application's version text as users see it ("0.6.3").
QString appVersionText();

// The build number of this program; 0 when the build setting is not a decimal number.
qint64 appBuildNumber();

} // namespace koru42
