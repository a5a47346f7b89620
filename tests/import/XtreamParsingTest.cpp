/*
 * Tests the lenient JSON readers and the Xtream parsers that turn server replies into categories,
 * items and a server clock. Each test parses literal JSON through the doc helper and takes its
 * root value. It passes that value, or the elements reached with forEach, to a reader such as
 * textOf, releaseYearOf, parseXtreamItems or parseServerClock. The expectations fix which field
 * spellings, value types and placeholder texts count as absent, which fallback fields apply, and
 * how stream addresses are built from a base address, user name and password.
 */
#include "XtreamParsing.h"
#include "JsonReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace koru42;

namespace {

// Parses a literal that every caller expects to be valid; if parsing fails, the failed expectation
// prints the offending text.
JsonDocument doc(const char* text) {
    auto parsed = JsonDocument::parse(QByteArray(text));
    EXPECT_TRUE(parsed.has_value()) << text;
    return *parsed;
}

} // namespace

TEST(JsonReader, ValueReadersAreLenient) {
    const JsonDocument d = doc(R"J({"s":"  x  ","null":"null","pnull":" null ","blank":"  ","jnull":null,
        "int":42,"intText":"42","float":7.5,"floatText":"7,5","zero":0,"zeroText":"0","neg":"-1",
        "bigFloat":12.0,"bool":true,"obj":{},"word":"abc"})J");
    const JsonValue r = d.root();
    // textOf trims the surrounding spaces, so "  x  " reads as "x".
    EXPECT_EQ(textOf(r["s"]), QStringLiteral("x"));
    // The text "null" (even when padded), a blank text, JSON null, a missing key and an object all
    // read as absent.
    for (const char* absent : {"null", "pnull", "blank", "jnull", "missing", "obj"})
        EXPECT_EQ(textOf(r[absent]), std::nullopt) << absent;
    // Numbers and booleans are rendered as text rather than treated as absent.
    EXPECT_EQ(textOf(r["int"]), QStringLiteral("42"));
    EXPECT_EQ(textOf(r["bool"]), QStringLiteral("true"));

    // wholeNumberOf accepts integers and integer texts alike, including negative texts such as
    // "-1".
    EXPECT_EQ(wholeNumberOf(r["int"]), 42);
    EXPECT_EQ(wholeNumberOf(r["intText"]), 42);
    EXPECT_EQ(wholeNumberOf(r["neg"]), -1);
    EXPECT_EQ(wholeNumberOf(r["bigFloat"]), std::nullopt); // "12.0" is not a whole-number text
    EXPECT_EQ(wholeNumberOf(r["word"]), std::nullopt);

    // decimalOf accepts a comma as the decimal separator, so the text "7,5" reads as 7.5, just
    // like the number.
    EXPECT_EQ(decimalOf(r["float"]), 7.5);
    EXPECT_EQ(decimalOf(r["floatText"]), 7.5);
    EXPECT_EQ(decimalOf(r["zero"]), 0.0); // a number stays, zero included
    // The texts "0" and "-1" count as absent here, while the number 0 is kept; "-1" therefore
    // gives nullopt although wholeNumberOf read it as -1.
    EXPECT_EQ(decimalOf(r["zeroText"]), std::nullopt);
    EXPECT_EQ(decimalOf(r["neg"]), std::nullopt);
    EXPECT_EQ(decimalOf(r["missing"]), std::nullopt);
}

TEST(JsonReader, YearsFromDateFieldsThenFromTheName) {
    const JsonDocument d =
        doc(R"J([{"year":"n/a","releaseDate":"2011-05-03"},{"release_date":"null","releasedate":1999},
        {"year":""},{"year":"1850"}])J");
    QList<JsonValue> e;
    d.root().forEach([&](const JsonValue& v) { e << v; });
    ASSERT_EQ(e.size(), 4);
    // "n/a" is no year, so the year comes from releaseDate "2011-05-03"; the "(2020)" in the name
    // is never consulted because a date field answered first.
    EXPECT_EQ(releaseYearOf(e[0], QStringLiteral("X (2020)")), QStringLiteral("2011"));
    // A release_date of "null" is skipped, and the next spelling, releasedate, is read even though
    // it is a JSON number.
    EXPECT_EQ(releaseYearOf(e[1], QString()), QStringLiteral("1999"));
    // With an empty year field and no date, the year comes from the square brackets in the name.
    EXPECT_EQ(releaseYearOf(e[2], QStringLiteral("Film [2004]")), QStringLiteral("2004"));
    // "1850" is not accepted as a year and the name holds none, so no year results.
    EXPECT_EQ(releaseYearOf(e[3], QStringLiteral("Film")), std::nullopt);
}

TEST(JsonReader, NotJsonIsNothingAndBrokenUtf8IsReplaced) {
    // Empty input, an HTML error page and documents cut off mid-way all yield an empty optional
    // rather than a partial value.
    for (const char* text : {"", "<html><body>Error</body></html>", "{\"a\":", "[1,2"})
        EXPECT_FALSE(JsonDocument::parse(QByteArray(text)).has_value()) << text;
    // The byte 0xC3 opens a two-byte UTF-8 sequence but is followed by '('. Parsing must still
    // succeed: that lone lead byte becomes U+FFFD, and the '(' is kept.
    const auto d = JsonDocument::parse(QByteArray("[\"Kanal \xC3\x28 1\"]"));
    ASSERT_TRUE(d.has_value());
    QString name;
    d->root().forEach([&](const JsonValue& v) { name = *textOf(v); });
    EXPECT_EQ(name, QStringLiteral("Kanal \uFFFD( 1"));
}

// A download with room after its end is parsed where it lies; whatever bytes stand in that room
// (here the start of a longer, different document) must not change the outcome, complete or cut short.
TEST(JsonReader, TextWithRoomAfterItsEndParsesAsItself) {
    // Each case pairs an input text with the number of top-level elements expected, or with none
    // when the text must be rejected.
    const struct {
        const char* text;
        std::optional<int> elements; // none: not JSON
    } cases[] = {{"[1,2]", 2}, {"[\"a\",{\"b\":3}]", 2}, {"[1,2", std::nullopt}, {"{\"a\":", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QByteArray roomy;
        roomy.reserve(qsizetype(std::strlen(c.text)) + 200);
        roomy.append(c.text);
        // If the parser read these bytes, they would complete "[1,2" into a longer valid array or
        // close the open object, so any read past the size changes the result.
        roomy.append(QByteArray(",3,4,5]]]]}}}\"\"\"") + QByteArray(150, '['));
        roomy.truncate(qsizetype(std::strlen(c.text))); // keeps the bytes and the room behind
        // This guards the premise: without spare capacity behind the end, the test would prove
        // nothing about reading past it.
        ASSERT_GE(roomy.capacity() - roomy.size(), 64);
        const auto parsed = JsonDocument::parse(roomy);
        // Validity must match the case: the cut-off texts stay invalid even though the bytes
        // behind them would close them.
        ASSERT_EQ(parsed.has_value(), c.elements.has_value());
        if (!parsed)
            continue;
        int count = 0;
        parsed->root().forEach([&](const JsonValue&) { ++count; });
        EXPECT_EQ(count, *c.elements);
    }
}

TEST(XtreamParsing, Categories) {
    // An object root instead of an array yields no categories at all.
    EXPECT_TRUE(parseXtreamCategories(MediaKind::live, doc(R"J({"category_id":"1"})J").root()).isEmpty());
    const auto cats = parseXtreamCategories(
        MediaKind::movie,
        doc(R"J([{"category_id":"1","category_name":"Action"},{"category_id":2,"category_name":null},
                {"category_name":"No id"},"junk",{"category_id":" ","category_name":"Blank id"}])J")
            .root());
    // Two of the five elements survive. The entry without an id, the non-object "junk" and the
    // blank id " " are dropped. The numeric id 2 becomes the text "2", and the null name is
    // replaced by "Ohne Namen".
    EXPECT_EQ(cats, (QList<ParsedCategory>{{MediaKind::movie, "1", "Action"},
                                           {MediaKind::movie, "2", "Ohne Namen"}}));
}

TEST(XtreamParsing, StreamsOfEachKind) {
    const QString base = QStringLiteral("http://host:8080");
    const auto live = parseXtreamItems(
        MediaKind::live,
        doc(R"J([{"num":"5","name":"Das Erste","stream_id":101,"stream_icon":"http://i/1.png","epg_channel_id":"ard.de",
                "added":"1700000000","category_id":"3"},{"name":"No id"},{"title":"Title only","stream_id":"7"},
                {"stream_id":8}])J")
            .root(),
        base, QStringLiteral("p/w"), QStringLiteral("user name"));
    // Of the four entries, the one without stream_id and the one with neither name nor title are
    // dropped.
    ASSERT_EQ(live.size(), 2);
    // The address is base/live/user/password/stream_id.ts with user and password percent-encoded:
    // the space becomes %20, and the slash in "p/w" becomes %2F so it cannot split the path.
    EXPECT_EQ(live[0].streamUrl, QStringLiteral("http://host:8080/live/user%20name/p%2Fw/101.ts"));
    EXPECT_EQ(live[0].channelNumber, 5);
    EXPECT_EQ(live[0].epgId, QStringLiteral("ard.de"));
    // added is read from the text "1700000000" as a whole number.
    EXPECT_EQ(live[0].added, 1700000000);
    EXPECT_EQ(live[0].categoryExternalId, QStringLiteral("3"));
    EXPECT_EQ(live[0].externalId, QStringLiteral("101"));
    // title stands in for a missing name; no year is taken from it.
    EXPECT_EQ(live[1].name, QStringLiteral("Title only"));
    EXPECT_EQ(live[1].year, std::nullopt);

    const auto movies = parseXtreamItems(
        MediaKind::movie,
        doc(R"J([{"name":"Film (2001)","stream_id":"9","cover":"http://c","rating":"","rating_5based":4.2,
                 "description":"d"},
                {"name":"Mkv","stream_id":10,"container_extension":"mkv","stream_icon":"s","rating":"6,5","plot":"p",
                 "year":"2019","genre":"Drama"}])J")
            .root(),
        base, QStringLiteral("pw"), QStringLiteral("u"));
    ASSERT_EQ(movies.size(), 2);
    // Films default to the mp4 container when container_extension is absent, and cover serves as
    // the logo address.
    EXPECT_EQ(movies[0].streamUrl, QStringLiteral("http://host:8080/movie/u/pw/9.mp4"));
    EXPECT_EQ(movies[0].container, QStringLiteral("mp4"));
    EXPECT_EQ(movies[0].logoUrl, QStringLiteral("http://c"));
    // An empty rating falls back to rating_5based doubled: 4.2 × 2 = 8.4. The year 2001 comes from
    // the name.
    EXPECT_EQ(movies[0].rating, 8.4);
    EXPECT_EQ(movies[0].year, QStringLiteral("2001"));
    EXPECT_EQ(movies[0].description, QStringLiteral("d"));
    EXPECT_EQ(movies[1].streamUrl, QStringLiteral("http://host:8080/movie/u/pw/10.mkv"));
    // The text "6,5" is read with its comma as 6.5, and plot stands in for a missing description.
    EXPECT_EQ(movies[1].rating, 6.5);
    EXPECT_EQ(movies[1].description, QStringLiteral("p"));
    EXPECT_EQ(movies[1].genre, QStringLiteral("Drama"));
    // Without num, no channel number is set.
    EXPECT_EQ(movies[1].channelNumber, std::nullopt);

    const auto series = parseXtreamItems(
        MediaKind::series,
        doc(R"J([{"name":"S1","series_id":"77","cover":"c","plot":"p","rating":0,"rating_5based":5,
                 "last_modified":"1600000000","releaseDate":"2015-01-01"},
                {"name":"S2","series_id":78,"rating":"0","rating_5based":"4.2"},{"name":"S3","stream_id":1}])J")
            .root(),
        base, QStringLiteral("pw"), QStringLiteral("u"));
    // Series are keyed by series_id; S3 carries only stream_id and is dropped.
    ASSERT_EQ(series.size(), 2);
    EXPECT_EQ(series[0].streamUrl, QString());
    // The numeric rating 0 is kept as 0.0. For S2, the text "0" counts as absent, so the rating
    // falls back to "4.2" × 2 = 8.4.
    EXPECT_EQ(series[0].rating, 0.0);
    // last_modified fills added, and the year comes from releaseDate "2015-01-01".
    EXPECT_EQ(series[0].added, 1600000000);
    EXPECT_EQ(series[0].year, QStringLiteral("2015"));
    EXPECT_EQ(series[1].rating, 8.4);
    EXPECT_EQ(series[1].logoUrl, std::nullopt);
}

TEST(XtreamParsing, ArchiveOfLiveStreamsAsNumbersOrTexts) {
    const auto live =
        parseXtreamItems(MediaKind::live,
                         doc(R"J([{"name":"A","stream_id":1,"tv_archive":1,"tv_archive_duration":7},
                {"name":"B","stream_id":2,"tv_archive":"1","tv_archive_duration":"3"},
                {"name":"C","stream_id":3,"tv_archive":true,"tv_archive_duration":""},
                {"name":"D","stream_id":4,"tv_archive":0,"tv_archive_duration":5},
                {"name":"E","stream_id":5,"tv_archive":"0","tv_archive_duration":"5"},
                {"name":"F","stream_id":6},
                {"name":"G","stream_id":7,"tv_archive":"1","tv_archive_duration":"0"},
                {"name":"H","stream_id":8,"tv_archive":null,"tv_archive_duration":"2"}])J")
                             .root(),
                         QStringLiteral("http://h"), QStringLiteral("p"), QStringLiteral("u"));
    // Each item is rendered as name|mode|days|source, with "-" for an absent value, so one list
    // comparison covers all eight streams.
    QStringList described;
    for (const ParsedItem& i : live)
        described << i.name.toString() + u'|' +
                         (i.catchupMode ? catchupModeName(*i.catchupMode) : QStringLiteral("-")) + u'|' +
                         (i.catchupDays ? QString::number(*i.catchupDays) : QStringLiteral("-")) + u'|' +
                         (i.catchupSource ? i.catchupSource->toString() : QStringLiteral("-"));
    // tv_archive of 1, "1" or true turns on xc catch-up, while 0, "0", null or a missing key leave
    // it off. A duration becomes catchupDays only while catch-up is on and the duration is neither
    // "" nor "0". No case sets a source.
    EXPECT_EQ(described, (QStringList{"A|xc|7|-", "B|xc|3|-", "C|xc|-|-", "D|-|-|-", "E|-|-|-", "F|-|-|-",
                                      "G|xc|-|-", "H|-|-|-"}));
    // Films have no archive, whatever their fields say.
    const auto films = parseXtreamItems(
        MediaKind::movie,
        doc(R"J([{"name":"M","stream_id":9,"tv_archive":1,"tv_archive_duration":3}])J").root(),
        QStringLiteral("http://h"), QStringLiteral("p"), QStringLiteral("u"));
    ASSERT_EQ(films.size(), 1);
    EXPECT_EQ(films[0].catchupMode, std::nullopt);
}

TEST(XtreamParsing, ServerClockFromItsZoneOrItsTimes) {
    const struct {
        const char* name;
        const char* serverInfo;
        // The expected zone and offset in seconds from UTC; {} means neither is known.
        ServerClock expected;
    } cases[] = {
        {"zone and times",
         R"J({"timezone":"Europe/Istanbul","time_now":"2026-03-29 03:30:05",
            "timestamp_now":1774744205})J",
         {QStringLiteral("Europe/Istanbul"), 3 * 3600}},
        {"times as texts, behind UTC",
         R"J({"time_now":"2026-03-28 20:30:00","timestamp_now":"1774744200"})J",
         {std::nullopt, -4 * 3600}},
        {"seconds apart: the nearest quarter hour",
         R"J({"time_now":"2026-03-29 06:00:02",
            "timestamp_now":1774744200})J",
         {std::nullopt, 5 * 3600 + 1800}},
        {"the day before, a quarter hour",
         R"J({"time_now":"2026-03-28 23:45:00","timestamp_now":1774744200})J",
         {std::nullopt, -45 * 60}},
        {"a blank zone", R"J({"timezone":" ","timestamp_now":1774744200})J", {}},
        {"a time that is no time",
         R"J({"timezone":"UTC","time_now":"now","timestamp_now":1774744200})J",
         {QStringLiteral("UTC"), std::nullopt}},
        {"no UTC time", R"J({"time_now":"2026-03-29 03:30:00"})J", {}},
        {"times a day apart", R"J({"time_now":"2026-03-30 00:30:00","timestamp_now":1774744200})J", {}},
        {"not an object", R"J("x")J", {}},
    };
    // The offset is time_now (the server's wall clock) minus timestamp_now (UTC), rounded to the
    // nearest quarter hour. Since 20:30:00 is expected at −4 h, the shared UTC instant is 00:30 on
    // the 29th. So 06:00:02 gives 5 h 30 min 2 s, rounded to 5 h 30 min, and 23:45 the day before
    // gives −45 min. Times a day apart, an unreadable time or a missing timestamp leave the offset
    // absent. A blank zone leaves the zone absent; a valid zone survives on its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const JsonDocument d = doc(c.serverInfo);
        EXPECT_EQ(parseServerClock(d.root()), c.expected);
    }
}
