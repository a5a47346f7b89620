// The texts of the information below the player: which panel a playback gets, a film's facts line
// from its details or the entry's own values, and a programme's time slot.
#include "FilmPanelModel.h"
#include "GuidePanelModel.h"
#include "OnDemand.h"
#include "Playback.h"
#include "PlayerInfoModel.h"

#include <gtest/gtest.h>

using namespace koru42;

// The identity joins a kind prefix to an id: live gives "epg-42" and a film gives "vod-42" from
// the item, but an episode takes its series' id (7), not the item's 42.
TEST(PlayerInfo, PanelIdentityByWhatPlays) {
    MediaItem item;
    item.id = 42;
    SeriesPlayback series;
    series.item.id = 7;
    EXPECT_EQ(infoPanelIdentity(PlaybackKind::live, item, std::nullopt), QStringLiteral("epg-42"));
    EXPECT_EQ(infoPanelIdentity(PlaybackKind::movie, item, std::nullopt), QStringLiteral("vod-42"));
    EXPECT_EQ(infoPanelIdentity(PlaybackKind::episode, item, series), QStringLiteral("series-7"));
    // Each of the last three calls lacks something its kind needs (the series, the item, or the
    // kind itself) and expects an empty identity rather than a partial one.
    EXPECT_EQ(infoPanelIdentity(PlaybackKind::episode, item, std::nullopt), QString());
    EXPECT_EQ(infoPanelIdentity(PlaybackKind::live, std::nullopt, std::nullopt), QString());
    EXPECT_EQ(infoPanelIdentity(std::nullopt, item, std::nullopt), QString());
}

TEST(PlayerInfo, FilmFactsPreferTheDetailsAndLeaveOutWhatSaysNothing) {
    using Text = std::optional<QString>;
    // Wraps a literal as a present value, so a row can tell an empty or blank string from an
    // absent one.
    const auto text = [](const char* s) { return Text(QString::fromUtf8(s)); };
    // Year, genre, duration and rating as the details give them, then the entry's year, genre, rating.
    const struct {
        const char* name;
        Text year, genre, duration, rating;
        Text itemYear, itemGenre;
        std::optional<double> itemRating;
        QString facts;
    } cases[] = {
        {"details for everything", text("2019"), text("Drama"), text("01:45:00"), text("7.8"), text("2001"),
         text("Action"), 6.0, QStringLiteral("2019 · Drama · 01:45:00 · ★ 7.8")},
        {"the entry's values when the details have none",
         {},
         {},
         {},
         {},
         text("1999"),
         text("Krimi"),
         8.0,
         QStringLiteral("1999 · Krimi · ★ 8.0")},
        {"the entry's rating with one decimal", {}, {}, {}, {}, {}, {}, 6.34, QStringLiteral("★ 6.3")},
        {"details' rating 0 leaves it out, the entry's is not taken", {}, {}, {}, text("0"), {}, {}, 7.0, {}},
        {"details' rating 0.0", {}, text("Komödie"), {}, text("0.0"), {}, {}, {}, QStringLiteral("Komödie")},
        {"the entry's rating 0", {}, {}, {}, {}, text("2020"), {}, 0.0, QStringLiteral("2020")},
        {"a duration only from the details",
         {},
         {},
         text("90 min"),
         {},
         {},
         {},
         {},
         QStringLiteral("90 min")},
        {"empty and blank values count as none",
         text(""),
         text(" "),
         {},
         {},
         text("2005"),
         {},
         {},
         QStringLiteral("2005")},
        {"nothing known", {}, {}, {}, {}, {}, {}, {}, {}},
    };
    // Each case builds fresh details and a fresh entry, so no earlier row's values carry over.
    for (const auto& c : cases) {
        VodInfo details;
        details.year = c.year;
        details.genre = c.genre;
        details.duration = c.duration;
        details.rating = c.rating;
        MediaItem item;
        item.year = c.itemYear;
        item.genre = c.itemGenre;
        item.rating = c.itemRating;
        // The case name goes into the failure message to show which row broke; for example, a
        // details rating of "0" hides the entry's 7.0 entirely, while the entry's 6.34 prints as
        // "★ 6.3".
        EXPECT_EQ(filmFacts(details, item), c.facts) << c.name;
    }
}

// Times are cut to hours and minutes and joined with an en dash, not a hyphen.
TEST(PlayerInfo, ProgrammeSlotIsHoursAndMinutesWithAnEnDash) {
    const QDate day(2024, 5, 1);
    EXPECT_EQ(guideSlot(QDateTime(day, QTime(7, 5)), QDateTime(day, QTime(20, 15))),
              QStringLiteral("07:05–20:15"));
    // Seconds are dropped (23:30:59 prints as 23:30), and an end on the next day still prints only
    // its clock time, 00:00.
    EXPECT_EQ(guideSlot(QDateTime(day, QTime(23, 30, 59)), QDateTime(day.addDays(1), QTime(0, 0))),
              QStringLiteral("23:30–00:00"));
}
