/*
 * Table-driven tests for three helpers: labels for audio and subtitle tracks, normalising language
 * codes, and formatting a playback position. Each test walks a fixed case array and feeds each
 * input to the helper. On a mismatch it prints the input (with "<null>" for an absent optional) so
 * the failing row can be told apart.
 */
#include "Languages.h"
#include "PlayTime.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace koru42;

namespace {

// One label case: the track's language code and title as the stream reports them (either may be
// absent), the track's number, and the expected label.
struct LabelCase {
    std::optional<QString> language;
    std::optional<QString> title;
    int n;
    QString expected;
};

// Cases in table order: a known code gives the German language name, with the title in brackets
// when it says more ("German"). A title equal to the code is dropped ("DEU"). An unknown code is
// shown upper-cased ("xx" → "XX"). Padding is trimmed and a blank title ignored. With no code the
// trimmed title stands alone. With neither, or with both empty, the label is "Spur" plus the
// number.
TEST(TrackLabel, NamesLanguagesAndAddsTitlesThatSayMore) {
    const LabelCase cases[] = {
        {QStringLiteral("ger"), QStringLiteral("German"), 1, QStringLiteral("Deutsch (German)")},
        // The title is compared with the normalised code, not with what the track said.
        {QStringLiteral("de"), QStringLiteral("de"), 1, QStringLiteral("Deutsch (de)")},
        {QStringLiteral("deu"), QStringLiteral("DEU"), 1, QStringLiteral("Deutsch")},
        {QStringLiteral("xx"), std::nullopt, 1, QStringLiteral("XX")},
        {QStringLiteral(" TR "), QStringLiteral("  "), 1, QStringLiteral("Türkisch")},
        {std::nullopt, QStringLiteral(" Kommentar "), 2, QStringLiteral("Kommentar")},
        {std::nullopt, std::nullopt, 3, QStringLiteral("Spur 3")},
        {QStringLiteral(""), QStringLiteral(""), 4, QStringLiteral("Spur 4")},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(trackLabel(c.language, c.title, c.n), c.expected)
            << c.language.value_or(QStringLiteral("<null>")).toStdString() << " / "
            << c.title.value_or(QStringLiteral("<null>")).toStdString();
}

// Two-letter codes and the bibliographic three-letter forms map to the terminological ones ("ger"
// and "de" → "deu", "fre" → "fra"). Other codes are only trimmed and lower-cased ("Pol" → "pol").
// Blank or absent input gives no code.
TEST(NormalizeLanguage, MapsShortAndOldCodesAndPassesOthers) {
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {QStringLiteral("GER"), QStringLiteral("deu")},
        {QStringLiteral(" de "), QStringLiteral("deu")},
        {QStringLiteral("fre"), QStringLiteral("fra")},
        {QStringLiteral("en"), QStringLiteral("eng")},
        {QStringLiteral("Pol"), QStringLiteral("pol")},
        {QStringLiteral("   "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(normalizeLanguage(input), expected)
            << input.value_or(QStringLiteral("<null>")).toStdString();
}

// Below an hour the minutes are not padded ("5:07" for 307 s). From 3600 s on the form is h:mm:ss,
// so 3723 s = 1 h 2 min 3 s gives "1:02:03".
TEST(FormatPosition, MinutesBelowAnHourHoursFromThere) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0:00"}, {59, "0:59"}, {307, "5:07"}, {3599, "59:59"}, {3600, "1:00:00"}, {3723, "1:02:03"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(formatPosition(std::chrono::seconds(seconds)), QString::fromLatin1(expected)) << seconds;
}

} // namespace
