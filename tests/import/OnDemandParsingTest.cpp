/*
 * Tests the parsers that turn the provider's on-demand JSON answers into short guide entries,
 * catch-up schedules, film details and series episode lists. Each test writes a JSON text, parses
 * it through the local doc helper, passes the root to one parser and compares the result field by
 * field. The short-guide tests also pass a fixed "now", so that dropping ended programmes and the
 * progress value can be checked. Each test ends by feeding odd shapes such as arrays, empty
 * objects and bare strings, which must give empty results.
 */
#include "ProgramGuide.h"
#include "SeriesInfoParsing.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace koru42;

namespace {

// A text that does not parse records a non-fatal failure that prints the text, so a broken JSON
// literal in a test shows up in the output.
JsonDocument doc(const QByteArray& text) {
    auto parsed = JsonDocument::parse(text);
    EXPECT_TRUE(parsed.has_value()) << text.toStdString();
    return *parsed;
}

// Base64 of the UTF-8 bytes, used to send titles and descriptions in the encoded form the parsers
// must undo.
QByteArray b64(const char* utf8) {
    return QByteArray(utf8).toBase64();
}

} // namespace

TEST(ShortEpg, TitlesTimesAndEndedProgrammes) {
    // Every timestamp below is an offset from t. The Tagesschau entry runs from t-900 to t+900, so
    // now sits exactly half way and progress must be 0.5. The first entry stopped at t-3600,
    // before now, so it has ended and is dropped. Start and stop appear both as quoted strings and
    // as bare numbers.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T20:30:00"), Qt::ISODate);
    const qint64 t = now.toSecsSinceEpoch();
    const QByteArray answer =
        QByteArray("{\"epg_listings\":[") +
        // ended: dropped
        "{\"title\":\"" + b64("Vorher") + "\",\"start_timestamp\":\"" + QByteArray::number(t - 7200) +
        "\",\"stop_timestamp\":\"" + QByteArray::number(t - 3600) + "\"}," +
        // later one first in the answer: sorted by start
        "{\"title\":\"Späť Show\",\"start\":\"2024-05-01 21:00:00\",\"end\":\"2024-05-01 22:00:00\"}," +
        // now, Base64 title and description
        "{\"title\":\"" + b64("Tagesschau – Ümlaut") + "\",\"description\":\"" + b64("Nachrichten") +
        "\",\"start_timestamp\":" + QByteArray::number(t - 900) + ",\"stop_timestamp\":\"" +
        QByteArray::number(t + 900) + "\"}," +
        // stop instead of end; plain title that is not Base64
        "{\"title\":\"Film: Heute!\",\"start\":\"2024-05-01 22:00:00\",\"stop\":\"2024-05-01 23:30:00\"}," +
        // unusable: no title, no times
        "{\"start_timestamp\":\"1\",\"stop_timestamp\":\"2\"},{\"title\":\"x\"},7]}";
    // Three of the eight listing items survive: the ended one, the two objects lacking title or
    // times and the bare 7 are dropped. The rest come back sorted by start: the running programme
    // (20:15) comes first, then 21:00, then 22:00, even though 21:00 was listed earlier in the
    // answer.
    const QList<EpgEntry> entries = parseShortEpg(doc(answer).root(), now);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].title, QStringLiteral("Tagesschau – Ümlaut"));
    EXPECT_EQ(entries[0].description, QStringLiteral("Nachrichten"));
    EXPECT_TRUE(entries[0].isNow(now));
    EXPECT_DOUBLE_EQ(entries[0].progress(now), 0.5);
    EXPECT_EQ(entries[1].title, QStringLiteral("Späť Show"));
    EXPECT_EQ(entries[1].start, QDateTime::fromString(QStringLiteral("2024-05-01T21:00:00"), Qt::ISODate));
    EXPECT_FALSE(entries[1].isNow(now));
    EXPECT_EQ(entries[2].title, QStringLiteral("Film: Heute!"));
    EXPECT_EQ(entries[2].end, QDateTime::fromString(QStringLiteral("2024-05-01T23:30:00"), Qt::ISODate));

    // Each of these lacks an array under epg_listings, or is not an object at all, and must give
    // an empty list without failing.
    for (const char* odd : {"[]", "{\"epg_listings\":{}}", "{}", "\"x\""})
        EXPECT_TRUE(parseShortEpg(doc(odd).root(), now).isEmpty()) << odd;
}

TEST(ShortEpg, TitlesAreBase64OnlyWhenTheyDecodeToText) {
    // sent is the raw JSON string value; shown is what decodeMaybeBase64 must return for it.
    const struct {
        const char* sent;
        const char* shown;
    } cases[] = {
        // plain words that Qt's decoder alone would turn into bytes
        {"ZDF", "ZDF"},
        {"RTL", "RTL"},
        {"ARD", "ARD"},
        {"Wissen", "Wissen"},
        // four letters: whole groups, but the bytes are no text (control character, broken UTF-8)
        {"Film", "Film"},
        {"Test", "Test"},
        {"Sport", "Sport"},
        // Base64 of real titles, with and without padding
        {"VGF0b3J0", "Tatort"},
        {"RMO8c3NlbGRvcmY=", "Düsseldorf"},
        {"QVJE", "ARD"},
    };
    // Each case is wrapped as {"t": sent}, and only that one value is handed to decodeMaybeBase64.
    for (const auto& c : cases) {
        const QByteArray json = QByteArray("{\"t\":\"") + c.sent + "\"}";
        EXPECT_EQ(decodeMaybeBase64(doc(json).root()["t"]), QString::fromUtf8(c.shown)) << c.sent;
    }
}

// A null, empty or blank end must fall back to the stop field, so each variant ends at 21:00.
TEST(ShortEpg, AnEmptyOrNullEndGivesWayToStop) {
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T20:30:00"), Qt::ISODate);
    for (const char* end : {"null", "\"\"", "\" \""}) {
        const QByteArray answer =
            QByteArray("{\"epg_listings\":[{\"title\":\"Nachrichten\",\"start\":\"2024-05-01 "
                       "20:00:00\",\"end\":") +
            end + ",\"stop\":\"2024-05-01 21:00:00\"}]}";
        const QList<EpgEntry> entries = parseShortEpg(doc(answer).root(), now);
        ASSERT_EQ(entries.size(), 1) << end;
        EXPECT_EQ(entries[0].end, QDateTime::fromString(QStringLiteral("2024-05-01T21:00:00"), Qt::ISODate));
    }
}

// A channel's whole schedule as get_simple_data_table lists it: every programme, past ones marked by
// has_archive (a number or a text), in any order.
TEST(SimpleDataTable, ProgrammesTheirArchiveMarkAndOrder) {
    // The archive mark is true for both the text "1" and the number 1, and false for 0 or no mark.
    // Sport has no description and expects nullopt. The four unusable items, including a stop of 8
    // before a start of 9, are dropped. The rest come back sorted by start, so id 1 at 1700000000
    // comes before Sport, which was listed first.
    const QByteArray answer =
        QByteArray("{\"epg_listings\":[") +
        // later first: sorted by start; plain title, archive mark as a text
        "{\"id\":\"2\",\"title\":\"Sport\",\"start_timestamp\":\"1700003600\",\"stop_timestamp\":"
        "\"1700007200\",\"has_archive\":\"1\",\"now_playing\":0}," +
        // Base64 title and description, archive mark as a number
        "{\"id\":\"1\",\"title\":\"" + b64("Nachrichten – Ümlaut") + "\",\"description\":\"" +
        b64("Der Tag") +
        "\",\"start_timestamp\":1700000000,\"stop_timestamp\":1700003600,\"has_archive\":1}," +
        // not recorded; no mark at all counts as none
        "{\"title\":\"" + b64("Ohne Aufnahme") +
        "\",\"start_timestamp\":\"1700007200\",\"stop_timestamp\":"
        "\"1700010800\",\"has_archive\":0}," +
        "{\"title\":\"Ohne Angabe\",\"start_timestamp\":\"1700010800\",\"stop_timestamp\":\"1700014400\"}," +
        // unusable: no title, no stop, a stop before the start, not an object
        "{\"start_timestamp\":\"1\",\"stop_timestamp\":\"2\"},{\"title\":\"x\",\"start_timestamp\":\"5\"},"
        "{\"title\":\"y\",\"start_timestamp\":\"9\",\"stop_timestamp\":\"8\"},7]}";
    const QList<CatchupProgramme> expected{
        {1700000000, 1700003600, QStringLiteral("Nachrichten – Ümlaut"), QStringLiteral("Der Tag"), true},
        {1700003600, 1700007200, QStringLiteral("Sport"), std::nullopt, true},
        {1700007200, 1700010800, QStringLiteral("Ohne Aufnahme"), std::nullopt, false},
        {1700010800, 1700014400, QStringLiteral("Ohne Angabe"), std::nullopt, false},
    };
    EXPECT_EQ(parseSimpleDataTable(doc(answer).root()), expected);

    // A null epg_listings is handled like a missing one.
    for (const char* odd : {"[]", "{\"epg_listings\":{}}", "{}", "\"x\"", "{\"epg_listings\":null}"})
        EXPECT_TRUE(parseSimpleDataTable(doc(odd).root()).isEmpty()) << odd;
}

TEST(VodInfo, DetailsCastAndEmptiness) {
    // The actors text mixes commas, a semicolon and a slash with stray spaces, and must split into
    // four trimmed names. The year is 2019, taken from releasedate, not 1999 from the year field.
    const VodInfo info = parseVodInfo(
        doc(R"J({"info":{"actors":"Ana Ruiz , Ben Ott;Cem Yıldız /  Dora Weiß","description":"Plot","director":"Regie",
                "genre":"Drama","duration":"01:45:00","releasedate":"2019-05-01","rating":"7.1","year":"1999"}})J")
            .root());
    EXPECT_EQ(info.cast, (QStringList{"Ana Ruiz", "Ben Ott", "Cem Yıldız", "Dora Weiß"}));
    EXPECT_EQ(info.plot, QStringLiteral("Plot"));
    EXPECT_EQ(info.year, QStringLiteral("2019"));
    EXPECT_EQ(info.duration, QStringLiteral("01:45:00"));
    EXPECT_FALSE(info.isEmpty());

    // Duration, year and an empty cast alone still count as empty, yet the year is kept. An info
    // that is an array instead of an object is empty too.
    const VodInfo thin = parseVodInfo(doc(R"J({"info":{"duration":"90","year":"2001","cast":""}})J").root());
    EXPECT_TRUE(thin.isEmpty());
    EXPECT_EQ(thin.year, QStringLiteral("2001"));
    EXPECT_TRUE(parseVodInfo(doc(R"J({"info":[]})J").root()).isEmpty());

    // Thirty names N0 to N29, each with a trailing comma, must be capped at twenty cast entries.
    QByteArray many = "{\"info\":{\"cast\":\"";
    for (int i = 0; i < 30; ++i)
        many += "N" + QByteArray::number(i) + ",";
    many += "\"}}";
    EXPECT_EQ(parseVodInfo(doc(many).root()).cast.size(), 20);
}

TEST(SeriesInfo, SeasonsNumbersTitlesAndAddresses) {
    // Season keys arrive as "2" before "1". Episode 13 carries season 3, which overrides its group
    // key. An episode without episode_num takes its place in its group, so 11 is 1x1 and 22 is
    // 2x2, while 12 uses episode_num 5. The item without an id and the "junk" string are dropped.
    const SeriesInfo info = parseSeriesInfo(
        doc(R"J({"episodes":{"2":[{"id":"21","title":"Zwei Eins","info":{"movie_image":"file:///etc/passwd",
                "cover_big":"http://img/21.jpg"}},{"id":"22","info":{"movie_image":"/home/u/22.png"}}],
                "1":[{"id":"11","container_extension":"mkv","info":{"cover_big":"http://img/c.jpg","duration":"00:42:10"}},
                     {"id":"13","season":"3","episode_num":"4"},{"id":"12","episode_num":5,"info":{"movie_image":"https://img/m.jpg"}},
                     {"title":"no id"},"junk"]}})J")
            .root(),
        QStringLiteral("http://host:8080/"), QStringLiteral("p w"), QStringLiteral("u/1"));
    QStringList shape;
    for (const Episode& e : info.episodes)
        shape << QStringLiteral("%1x%2 %3 %4").arg(e.season).arg(e.episode).arg(e.title, e.url);
    // The expected lines also show the defaults. A missing title becomes "Folge" plus the number.
    // The address is base, "series", "u/1" and then "p w", each percent-encoded, and then the id
    // with its container extension, or mp4 when none is given. The base's trailing slash is not
    // doubled.
    EXPECT_EQ(shape, (QStringList{"1x1 Folge 1 http://host:8080/series/u%2F1/p%20w/11.mkv",
                                  "1x5 Folge 5 http://host:8080/series/u%2F1/p%20w/12.mp4",
                                  "2x1 Zwei Eins http://host:8080/series/u%2F1/p%20w/21.mp4",
                                  "2x2 Folge 2 http://host:8080/series/u%2F1/p%20w/22.mp4",
                                  "3x4 Folge 4 http://host:8080/series/u%2F1/p%20w/13.mp4"}));
    // Episode 11 has only cover_big, so that is its image. Episode 12's https movie_image is used
    // directly.
    EXPECT_EQ(info.episodes[0].image, QStringLiteral("http://img/c.jpg"));
    EXPECT_EQ(info.episodes[0].duration, QStringLiteral("00:42:10"));
    EXPECT_EQ(info.episodes[1].image, QStringLiteral("https://img/m.jpg"));
    // Pictures are taken from the web only: a file's address is passed over, or leaves none.
    EXPECT_EQ(info.episodes[2].image, QStringLiteral("http://img/21.jpg"));
    // Episode 22's only picture is a local path and it has no cover_big, so it gets no image.
    EXPECT_EQ(info.episodes[3].image, std::nullopt);
    // The season list holds each distinct season once, in ascending order. Season 2 starts at
    // index 2 because the two season 1 episodes come first, and a season that is not present gives
    // -1.
    EXPECT_EQ(info.seasons(), (QList<qint64>{1, 2, 3}));
    EXPECT_EQ(info.firstIndexOfSeason(2), 2);
    EXPECT_EQ(info.firstIndexOfSeason(9), -1);

    // An array of groups has no season keys: season 1 unless an episode says otherwise.
    const SeriesInfo flat =
        parseSeriesInfo(doc(R"J({"episodes":[[{"id":"1"},{"id":"2","season":2.9}]]})J").root(),
                        QStringLiteral("http://h"), QStringLiteral("p"), QStringLiteral("u"));
    // Season 2.9 arrives as a number and must come out as season 2.
    ASSERT_EQ(flat.episodes.size(), 2);
    EXPECT_EQ(flat.episodes[1].season, 2);
    // The last case holds a season group that is an object instead of an array, which yields no
    // episodes.
    for (const char* empty : {R"J({"episodes":[]})J", "{}", "[]", R"J({"episodes":{"1":{}}})J"})
        EXPECT_TRUE(parseSeriesInfo(doc(empty).root(), QStringLiteral("http://h"), QString(), QString())
                        .episodes.isEmpty());
}
