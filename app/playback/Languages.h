#pragma once

#include <QString>

#include <optional>

namespace koru42 {

// The code a track language is compared and stored under: trimmed, lower case, two-letter and
// bibliographic codes mapped to one three-letter form. Nothing for nothing or blank text.
std::optional<QString> normalizeLanguage(const std::optional<QString>& code);

// What a track is called in the track choice: the language's name, its title in brackets when the title
// says more than the code, else whichever exists, else "Spur n".
QString trackLabel(const std::optional<QString>& language, const std::optional<QString>& title, int n);

// A duration in whole seconds as 5:07 below an hour and 1:02:03 from an hour.

} // namespace koru42
