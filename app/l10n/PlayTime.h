#pragma once

#include <QString>

#include <chrono>

namespace koru42 {

// A playing position as the player shows it: "5:07" below one hour, "1:02:03" from one hour.
// Whole seconds; fractions are cut off.
QString formatPosition(std::chrono::milliseconds position);

} // namespace koru42
