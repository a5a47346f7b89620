// The pure rules behind the controls: name initials, logo plates, playing positions, and the
// geometry of directional focus moves.
#include "LogoPlate.h"
#include "NameInitials.h"
#include "PlayTime.h"
#include "TvFocus.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace koru42;
using namespace std::chrono_literals;

TEST(Initials, FollowTheWordRules) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Das Erste HD", "DE"}, // quality tags are not words
        {"arte", "ART"},        // one word: its first three, upper-cased
        {"ZDF HD", "ZDF"},
        {"RTL Zwei Doku Plus", "RZD"}, // first letters of the first three words
        {"TV", "TV"},                  // a short single word stays whole
        {"Sat.1 Gold", "S1G"},         // punctuation separates words; digits belong to them
        {"ÄÖÜ Kanal", "ÄK"},           // Latin-1 letters belong to words
        {"hd fhd uhd", "hd "},         // only tags: the first three characters, unchanged case
        {"★★", "★★"},                  // no word and at most three characters: the name itself
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected)) << c.name;
    // Four star signs: no word, so the first three characters.
    EXPECT_EQ(initials(QStringLiteral("♈♉♊♋")), QStringLiteral("♈♉♊"));
}

namespace {

QImage filled(QColor colour, int w = 64, int h = 64) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

TEST(LogoPlate, ContrastsWithTheLogo) {
    // White logo on transparency: the dark plate; black logo: the light plate; nothing opaque: grey.
    QImage white = filled(Qt::transparent);
    for (int y = 16; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            white.setPixelColor(x, y, Qt::white);
    QImage black = white;
    black.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 64; ++x)
            black.setPixelColor(x, y, Qt::black);

    EXPECT_EQ(plateColor(logoBrightness(white)), QColor("#252B38"));
    EXPECT_EQ(plateColor(logoBrightness(black)), QColor("#F2F4F8"));
    EXPECT_EQ(plateColor(logoBrightness(filled(QColor(255, 255, 255, 30)))), QColor("#8E97A6"));
    EXPECT_EQ(plateColor(logoBrightness(QImage())), QColor("#8E97A6"));
    // Mid-grey logos (0.4 … 0.62) keep the grey plate.
    EXPECT_EQ(plateColor(logoBrightness(filled(QColor(128, 128, 128)))), QColor("#8E97A6"));
}

TEST(LogoPlate, BrightnessIsWeightedByOpacityAndSampled) {
    EXPECT_NEAR(*logoBrightness(filled(Qt::white)), 1.0, 1e-9);
    // Half white, half black at equal opacity: half bright.
    QImage halves = filled(Qt::black, 100, 100);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            halves.setPixelColor(x, y, Qt::white);
    EXPECT_NEAR(*logoBrightness(halves), 0.5, 0.02);
    // A large picture is sampled, not read whole, and still measures the same.
    EXPECT_NEAR(*logoBrightness(filled(QColor(200, 200, 200), 2000, 1500)), 200.0 / 255, 1e-6);
}

TEST(LogoPlates, MeasuresEachAddressOnce) {
    auto* plates = LogoPlates::create(nullptr, nullptr);
    const QString url = QStringLiteral("http://logos.invalid/white.png");
    EXPECT_FALSE(plates->plateFor(url).isValid());
    plates->remember(url, filled(Qt::white));
    EXPECT_EQ(plates->plateFor(url).value<QColor>(), QColor("#252B38"));
    delete plates;
    // Another instance (another engine) sees the same plate: the cache lives for the run.
    auto* again = LogoPlates::create(nullptr, nullptr);
    EXPECT_EQ(again->plateFor(url).value<QColor>(), QColor("#252B38"));
    delete again;
}

TEST(FormatPosition, MinutesBelowAnHourHoursFromThere) {
    const struct {
        std::chrono::milliseconds d;
        const char* expected;
    } cases[] = {
        {0ms, "0:00"},          {59s, "0:59"},          {59999ms, "0:59"}, // fractions are cut off
        {5min + 7s, "5:07"},    {59min + 59s, "59:59"}, {1h, "1:00:00"},   {1h + 2min + 3s, "1:02:03"},
        {12h + 5s, "12:00:05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatPosition(c.d), QString::fromLatin1(c.expected)) << c.d.count();
}

TEST(DirectionalFocus, PicksTheNearestControlInTheDirection) {
    // A header row, a content row below and a player to the right.
    const QRectF live(20, 10, 80, 40), movies(110, 10, 80, 40), search(600, 10, 40, 40);
    const QRectF tileA(20, 100, 150, 100), tileB(190, 100, 150, 100);
    const QRectF player(720, 0, 560, 315);
    const QList<QRectF> all{live, movies, search, tileA, tileB, player};

    EXPECT_EQ(TvFocus::nearestIndex(live, all, TvFocus::Right), 1);   // next pill in the row
    EXPECT_EQ(TvFocus::nearestIndex(search, all, TvFocus::Right), 5); // on to the player
    EXPECT_EQ(TvFocus::nearestIndex(movies, all, TvFocus::Down), 3);  // the tile below
    EXPECT_EQ(TvFocus::nearestIndex(tileB, all, TvFocus::Up), 1);     // up to the nearest pill
    EXPECT_EQ(TvFocus::nearestIndex(player, all, TvFocus::Left), 2);  // the header beside it
    EXPECT_EQ(TvFocus::nearestIndex(live, all, TvFocus::Left), -1);   // nothing further left
    EXPECT_EQ(TvFocus::nearestIndex(live, all, TvFocus::Up), -1);
}
