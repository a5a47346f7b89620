#pragma once

#include <QString>

#include <span>

namespace koru42 {

// One row of the interface's translation table, all three texts in UTF-8.
struct TranslationRow {
    const char* german;
    const char* turkish;
    const char* english;
};

// Raised by the Xtream client and shown by the playlist editor; both pass it through tr().
inline constexpr char kInvalidServerMessage[] =
    "Der Server (Host) ist ungültig, z. B. http://mein-anbieter.de:8080";

// The whole table, compiled in.
std::span<const TranslationRow> translationTable();

// The row whose German text is `german`, or nullptr. Safe to call from any thread.
const TranslationRow* findTranslation(const QString& german);

} // namespace koru42
