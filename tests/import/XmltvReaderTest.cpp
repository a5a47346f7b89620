/*
 * Tests XmltvReader, which takes XMLTV guide bytes fed in pieces, plain or packed with gzip or xz,
 * and returns from finish() the channels and programmes it kept, plus a count of programmes it
 * could not read. It also tests parseXmltvTime on its own. Local helpers build programme elements
 * and whole tv documents, pack text with xz, feed the reader in pieces of a chosen size, and
 * render results as compact lines relative to kDay0. Together the tests cover time forms,
 * encodings and broken markup, independence from how bytes are split, channel and time-window
 * selection, errors with their messages, the byte limit, and handing programmes out in batches
 * before finish.
 */
#include "XmltvReader.h"
#include "GuideErrors.h"
#include "GuideTime.h"

#include "GzipFixture.h"

#include <gtest/gtest.h>

#include <lzma.h>
#include <zlib.h>

#include <QStringList>

using namespace koru42;
using namespace koru42::test;

namespace {

// 2024-01-01 00:00 UTC.
constexpr qint64 kDay0 = 1704067200;

// Compact view of what a reader kept: "channel start..stop title", times as seconds after kDay0 ("-"
// for a missing stop).
QStringList lines(const ParsedGuide& guide) {
    QStringList out;
    // The lines follow the reader's own output order, so each comparison checks order as well. For
    // example, a start of 06:00 +0100 is 05:00 UTC, rendered as 18000.
    for (const GuideProgramme& p : guide.programmes)
        out << QStringLiteral("%1 %2..%3 %4")
                   .arg(p.channel.toString())
                   .arg(p.start - kDay0)
                   .arg(p.stop ? QString::number(*p.stop - kDay0) : QStringLiteral("-"))
                   .arg(p.title.toString());
    return out;
}

// Renders each channel as its id, a colon and its display names joined by '|'. A channel with no
// names, known only from its programmes, renders as "a:".
QStringList channelLines(const ParsedGuide& guide) {
    QStringList out;
    for (const GuideChannel& c : guide.channels) {
        QStringList names;
        for (const Utf8Text& n : c.names)
            names << n.toString();
        out << c.id.toString() + QLatin1Char(':') + names.join(QLatin1Char('|'));
    }
    return out;
}

// Reads `bytes` in pieces of `chunk` bytes (all at once for 0).
ParsedGuide read(QByteArrayView bytes, GuideSelection selection = {}, qsizetype chunk = 0,
                 qint64 maxBytes = kMaxGuideBytes) {
    // A chunk of zero or less means the whole input in one piece. The max with 1 keeps the loop
    // step positive even for empty input.
    XmltvReader reader(std::move(selection), maxBytes);
    if (chunk <= 0)
        chunk = std::max<qsizetype>(bytes.size(), 1);
    // The last piece is shorter when the size is not a multiple of the chunk.
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        reader.feed(bytes.sliced(at, std::min(chunk, bytes.size() - at)));
    return reader.finish();
}

// The buffer is sized at the input plus 1024 bytes, and afterwards it is cut down to the count the
// encoder reports as written.
QByteArray xz(QByteArrayView plain) {
    QByteArray out(plain.size() + 1024, Qt::Uninitialized);
    size_t written = 0;
    lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const uint8_t*>(plain.data()),
                            size_t(plain.size()), reinterpret_cast<uint8_t*>(out.data()), &written,
                            size_t(out.size()));
    out.resize(qsizetype(written));
    return out;
}

// A null stop leaves out the stop attribute, which is how the tests build programmes with no stop.
// The title is pasted in raw, so callers can pass entities, CDATA or deliberately broken markup.
QByteArray programme(const char* channel, const char* start, const char* stop, const char* title) {
    QByteArray p = QByteArray("<programme channel=\"") + channel + "\" start=\"" + start + "\"";
    if (stop)
        p += QByteArray(" stop=\"") + stop + "\"";
    return p + "><title>" + title + "</title></programme>\n";
}

// Writes each UTF-16 code unit as two bytes, low byte first. No byte-order mark is added, so a
// caller that wants one must include U+FEFF itself.
QByteArray utf16le(QStringView text) {
    QByteArray out;
    for (const QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

// Wraps a body in a declaration naming UTF-8 and a tv element.
QByteArray tv(QByteArrayView body) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n") + body.toByteArray() + "</tv>\n";
}

// A small guide in the form real ones have, touching most of what the reader does.
QByteArray fixture() {
    // Of the six programmes, "Tom & Jerry" has a bare ampersand and cannot be read, so five
    // remain. Haberler has no zone and reads as 10:00 UTC, or 36000. Dizi at 11:00 +0300 is 08:00
    // UTC, or 28800. Tagesschau has no stop.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE tv SYSTEM "xmltv.dtd">
<tv generator-info-name="test">
  <channel id="das-erste.de">
    <display-name lang="de">Das Erste</display-name>
    <display-name>1</display-name>
    <icon src="http://example.net/logo/1.png"/>
  </channel>
  <channel id="trt1.tr"><display-name>TRT 1</display-name></channel>
  <!-- a comment between elements -->
  <programme start="20240101060000 +0100" stop="20240101070000 +0100" channel="das-erste.de">
    <title lang="de">Morgenmagazin &amp; Wetter</title>
    <title lang="en">Morning show</title>
    <sub-title lang="de">Folge 12</sub-title>
    <desc lang="de">Nachrichten, Sport&nbsp;und Wetter &#8211; live aus Köln.</desc>
    <credits><director>Jemand</director></credits>
    <category lang="de">Nachrichten</category>
    <category lang="en">News</category>
    <icon src="http://example.net/p/1.jpg" />
    <episode-num system="xmltv_ns">0.11.</episode-num>
  </programme>
  <programme start="20240101070000 +0100" channel="das-erste.de">
    <title><![CDATA[Tagesschau <live>]]></title>
  </programme>
  <programme start="20240101080000 +0100" stop="20240101083000 +0100" channel="das-erste.de">
    <title>Tom & Jerry</title>
  </programme>
  <programme start="20240101090000 +0100" stop="20240101100000 +0100" channel="das-erste.de">
    <title>Sturm der Liebe</title>
  </programme>
  <programme start="202401011000" channel="trt1.tr"><title>Haberler</title></programme>
  <programme start="20240101110000 +0300" stop="20240101120000 +0300" channel="trt1.tr"><title>Dizi</title></programme>
</tv>
)";
}

} // namespace

// --- Times ---

TEST(GuideTime, ReadsFullAndShortenedTimesAsInstants) {
    // A utc of nullopt means the text must be rejected.
    struct Case {
        const char* text;
        std::optional<qint64> utc;
    };
    // A zone is subtracted to reach UTC: 12:00 +0100 is 11:00 UTC, and 12:00 -0530 is 17:30.
    // Shortened forms fill the missing fields with zero. "20240101 +0100" is midnight at +0100,
    // which is 23:00 UTC the day before, so kDay0 - 3600. 2024-02-29 is 31 + 28 = 59 days after
    // kDay0.
    const Case cases[] = {
        {"20240101120000 +0100", kDay0 + 11 * 3600},
        {"20240101120000 -0530", kDay0 + 17 * 3600 + 30 * 60},
        {"20240101120000+0100", kDay0 + 11 * 3600},
        {"20240101120000 +01:00", kDay0 + 11 * 3600},
        {"20240101120000", kDay0 + 12 * 3600}, // no zone: UTC
        {"202401011230", kDay0 + 12 * 3600 + 30 * 60},
        {"2024010112", kDay0 + 12 * 3600},
        {"20240101", kDay0},
        {"20240101 +0100", kDay0 - 3600},
        {"20240229000000 +0000", kDay0 + 59 * 86400},
        {"20230229000000", std::nullopt}, // no such day
        {"20240101250000", std::nullopt},
        {"202401011", std::nullopt}, // a cut field
        {"20240101120000 CET", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the failing text in any failure inside this loop.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseXmltvTime(c.text), c.utc);
    }
}

// --- Messy guides ---

TEST(XmltvReader, ReadsTheMessyFormsRealGuidesTake) {
    // unreadable is how many programmes the reader must count as skipped. channels lists every
    // channel id it reports, including ids seen only on programmes.
    struct Case {
        const char* name;
        QByteArray input;
        QStringList programmes;
        QStringList channels = {};
        qint64 unreadable = 0;
    };
    // The stray ampersand, the unknown entity and the mismatched tag each skip one programme and
    // count 1. An unclosed programme is counted alongside the one it runs into, giving 2, and the
    // next well-formed one is still read. An overnight stop from 23:00 to 01:00 becomes
    // 82800..90000. "Falsch" has a stop two days before its start, beyond the 24-hour allowance,
    // and counts as unreadable. A cut-off plain guide keeps what was complete and counts the
    // partial programme.
    const Case cases[] = {
        {"zones and shortened times",
         tv(programme("a", "20240101060000 +0100", "20240101070000 +0100", "Eins") +
            programme("a", "202401010700", "2024010108", "Zwei") +
            programme("a", "20240102", nullptr, "Drei")),
         {"a 18000..21600 Eins", "a 25200..28800 Zwei", "a 86400..- Drei"},
         {"a:"}},
        {"byte-order mark",
         "\xEF\xBB\xBF" + tv(programme("a", "20240101000000", "20240101010000", "Bom")),
         {"a 0..3600 Bom"},
         {"a:"}},
        {"ISO-8859-1 as declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><tv><channel "
         "id=\"a\"><display-name>Caf\xE9</display-name>"
         "</channel>" +
             programme("a", "20240101000000", "20240101010000", "\xC9t\xE9 \xE0 Paris") + "</tv>",
         {"a 0..3600 Été à Paris"},
         {"a:Café"}},
        {"windows-1252 as declared",
         "<?xml version='1.0' encoding='windows-1252'?><tv>" +
             programme("a", "20240101000000", "20240101010000", "\x84Krimi\x93 \x96 Teil 2") + "</tv>",
         {"a 0..3600 „Krimi“ – Teil 2"},
         {"a:"}},
        {"no declaration means UTF-8",
         "<tv>" + programme("a", "20240101000000", "20240101010000", "Gr\xC3\xBC\xC3\x9F Gott") + "</tv>",
         {"a 0..3600 Grüß Gott"},
         {"a:"}},
        {"entities, character references and CDATA",
         tv(programme("a", "20240101000000", "20240101010000",
                      "Tom &amp; Jerry &lt;3 &#228;&#xE4; <![CDATA[a < b & c]]>")),
         {"a 0..3600 Tom & Jerry <3 ää a < b & c"},
         {"a:"}},
        {"HTML entity names under a DOCTYPE",
         "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">" +
             tv(programme("a", "20240101000000", "20240101010000", "Caf&eacute;&nbsp;Paris &ndash; &euro;5")),
         {"a 0..3600 Café\u00A0Paris – €5"},
         {"a:"}},
        {"HTML entity names in a text the strict parser reads",
         tv(programme("a", "20240101000000", "20240101010000", "<![CDATA[x]]> &auml;")),
         {"a 0..3600 x ä"},
         {"a:"}},
        {"a stray ampersand skips that programme only",
         tv(programme("a", "20240101000000", "20240101010000", "Eins") +
            programme("a", "20240101010000", "20240101020000", "Tom & Jerry") +
            programme("a", "20240101020000", "20240101030000", "Drei")),
         {"a 0..3600 Eins", "a 7200..10800 Drei"},
         {"a:"},
         1},
        {"an unknown entity skips that programme only",
         tv(programme("a", "20240101000000", "20240101010000", "&bogus; Eins") +
            programme("a", "20240101010000", "20240101020000", "Zwei")),
         {"a 3600..7200 Zwei"},
         {"a:"},
         1},
        {"a mismatched end tag skips that programme only",
         tv("<programme channel=\"a\" start=\"20240101000000\"><title>Eins</titel></programme>\n" +
            programme("a", "20240101010000", "20240101020000", "Zwei")),
         {"a 3600..7200 Zwei"},
         {"a:"},
         1},
        {"a programme without its end does not take the next one with it",
         tv("<programme channel=\"a\" start=\"20240101000000\"><title>Eins</title>\n" +
            programme("a", "20240101010000", "20240101020000", "Zwei") +
            "<programme channel=\"a\" start=\"20240101020000\"><title>Drei & Vier</title>\n" +
            programme("a", "20240101030000", "20240101040000", "F\xC3\xBCnf")),
         {"a 3600..7200 Zwei", "a 10800..14400 Fünf"},
         {"a:"},
         2},
        {"a broken attribute and an unreadable start skip their programme",
         tv("<programme channel=\"a\" start=20240101000000><title>Eins</title></programme>\n"
            "<programme channel=\"a\" start=\"gestern\"><title>Zwei</title></programme>\n" +
            programme("a", "20240101010000", "20240101020000", "Drei")),
         {"a 3600..7200 Drei"},
         {"a:"},
         2},
        {"programmes of undeclared channels keep their channel id",
         tv("<channel id=\"a\"><display-name>A</display-name></channel>" +
            programme("b", "20240101000000", "20240101010000", "Eins")),
         {"b 0..3600 Eins"},
         {"a:A", "b:"}},
        {"a channel declared twice is one channel",
         tv("<channel id=\"a\"><display-name>A</display-name><icon src=\"x.png\"/></channel>"
            "<channel id=\"a\"><display-name>A</display-name><display-name>A HD</display-name></channel>"),
         {},
         {"a:A|A HD"}},
        {"exact duplicates are kept once, and so is a second listing of the same start",
         tv(programme("a", "20240101000000", "20240101010000", "Eins") +
            programme("a", "20240101000000", "20240101010000", "Eins") +
            programme("a", "20240101000000", "20240101003000", "Anders")),
         {"a 0..3600 Eins"},
         {"a:"}},
        {"a missing or unreadable stop ends at the next start; the last stays open",
         tv(programme("a", "20240101000000", nullptr, "Eins") +
            programme("a", "20240101010000", "bald", "Zwei") +
            programme("a", "20240101020000", nullptr, "Drei")),
         {"a 0..3600 Eins", "a 3600..7200 Zwei", "a 7200..- Drei"},
         {"a:"}},
        {"programmes out of order are sorted",
         tv(programme("a", "20240101020000", nullptr, "Drei") +
            programme("a", "20240101000000", nullptr, "Eins")),
         {"a 0..7200 Eins", "a 7200..- Drei"},
         {"a:"}},
        {"a stop before its start is the next day when that gives at most 24 hours",
         tv(programme("a", "20240101230000", "20240101010000", "Nacht") +
            programme("a", "20240103000000", "20240101000000", "Falsch")),
         {"a 82800..90000 Nacht"},
         {"a:"},
         1},
        {"an overlap ends the earlier programme where the later one starts",
         tv(programme("a", "20240101000000", "20240101020000", "Lang") +
            programme("a", "20240101010000", "20240101030000", "Danach")),
         {"a 0..3600 Lang", "a 3600..10800 Danach"},
         {"a:"}},
        {"a programme without title is dropped but still ends the one before",
         tv(programme("a", "20240101000000", nullptr, "Eins") +
            "<programme channel=\"a\" start=\"20240101010000\"><desc>x</desc></programme>"),
         {"a 0..3600 Eins"},
         {"a:"},
         1},
        {"an empty guide", "<?xml version=\"1.0\"?><tv/>", {}, {}},
        {"a plain guide cut short keeps what was read",
         "<tv>" + programme("a", "20240101000000", "20240101010000", "Eins") +
             "<programme channel=\"a\" start=\"20240101010000\"><title>Zw",
         {"a 0..3600 Eins"},
         {"a:"},
         1},
        {"UTF-16 with its byte-order mark",
         utf16le(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?><tv><programme channel=\"a\" "
                 u"start=\"20240101000000\"><title>\u00C7a</title></programme></tv>"),
         {"a 0..- Ça"},
         {"a:"}},
    };
    // Each case is read whole in one piece, with no selection and the default byte limit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedGuide guide = read(c.input);
        EXPECT_EQ(lines(guide), c.programmes);
        EXPECT_EQ(channelLines(guide), c.channels);
        EXPECT_EQ(guide.unreadable, c.unreadable);
    }
}

// The fixture exercises every field at once: the first of two titles, sub-title, description,
// categories, icon, episode number, and a channel's names and icon.
TEST(XmltvReader, KeepsEveryFieldOfAProgrammeAndAChannel) {
    const ParsedGuide guide = read(fixture());
    ASSERT_EQ(guide.channels.size(), 2);
    // The channel keeps both display names in document order, along with its logo address.
    EXPECT_EQ(guide.channels[0],
              (GuideChannel{"das-erste.de", {"Das Erste", "1"}, Utf8Text("http://example.net/logo/1.png")}));
    ASSERT_EQ(guide.programmes.size(), 5);
    const GuideProgramme& first = guide.programmes[0];
    // Of the two titles, the one listed first is kept.
    EXPECT_EQ(first.title, "Morgenmagazin & Wetter");
    EXPECT_EQ(first.subTitle, Utf8Text("Folge 12"));
    // &nbsp; becomes U+00A0 and &#8211; becomes the en dash.
    EXPECT_EQ(first.description, Utf8Text("Nachrichten, Sport\u00A0und Wetter – live aus Köln."));
    EXPECT_EQ(first.categories, (QList<Utf8Text>{"Nachrichten", "News"}));
    EXPECT_EQ(first.icon, Utf8Text("http://example.net/p/1.jpg"));
    // The episode number is stored as its system attribute, a colon and then the text.
    EXPECT_EQ(first.episodeNum, Utf8Text("xmltv_ns:0.11."));
    // Programmes are ordered by channel and then start, so trt1's Dizi at 28800 precedes Haberler
    // at 36000, though it is listed after. Tagesschau has no stop and runs to 28800, the start of
    // Sturm der Liebe, because the unreadable Tom & Jerry between them was not kept.
    EXPECT_EQ(lines(guide), (QStringList{"das-erste.de 18000..21600 Morgenmagazin & Wetter",
                                         "das-erste.de 21600..28800 Tagesschau <live>",
                                         "das-erste.de 28800..32400 Sturm der Liebe",
                                         "trt1.tr 28800..32400 Dizi", "trt1.tr 36000..- Haberler"}));
    EXPECT_EQ(guide.unreadable, 1); // Tom & Jerry
}

// --- How the bytes arrive ---

TEST(XmltvReader, ResultDoesNotDependOnHowTheBytesAreSplit) {
    // For plain, gzip and xz input alike, each two-piece split at every possible cut must give the
    // same programmes and channels as the plain text read whole. Feeding one byte at a time must
    // also give the same unreadable count.
    const QByteArray plain = fixture();
    const QByteArray packed = gzip(plain);
    for (const QByteArray& input : {plain, packed, xz(plain)}) {
        const ParsedGuide whole = read(plain);
        for (qsizetype cut = 1; cut < input.size(); ++cut) {
            XmltvReader reader;
            reader.feed(QByteArrayView(input).first(cut));
            reader.feed(QByteArrayView(input).sliced(cut));
            const ParsedGuide split = reader.finish();
            ASSERT_EQ(split.programmes, whole.programmes) << "cut at " << cut;
            ASSERT_EQ(split.channels, whole.channels) << "cut at " << cut;
        }
        const ParsedGuide byteByByte = read(input, {}, 1);
        EXPECT_EQ(byteByByte.programmes, whole.programmes);
        EXPECT_EQ(byteByByte.unreadable, whole.unreadable);
    }
}

// joined is two separate gzip streams back to back, split just before the first programme element.
// Reading in 7-byte pieces puts the boundary between the two streams inside a piece.
TEST(XmltvReader, ReadsGzipXzAndJoinedGzipMembersLikeThePlainGuide) {
    const QByteArray plain = fixture();
    const ParsedGuide expected = read(plain);
    const qsizetype half = plain.indexOf("<programme");
    const QByteArray joined =
        gzip(QByteArrayView(plain).first(half)) + gzip(QByteArrayView(plain).sliced(half), 1);
    for (const QByteArray& input : {gzip(plain), gzip(plain, 9), xz(plain), joined}) {
        const ParsedGuide guide = read(input, {}, 7);
        EXPECT_EQ(guide.programmes, expected.programmes);
        EXPECT_EQ(guide.channels, expected.channels);
    }
}

// --- What the caller keeps ---

TEST(XmltvReader, KeepsOnlyTheChannelsAndTheTimeAskedFor) {
    // The window runs from 01:00:01 to 05:00. Vorher stops at 01:00, before the window, and is
    // dropped. Offen has no stop, so it ends at Drin's 03:00 start, overlaps the window and is
    // kept. Danach starts at 05:00, the window's end, and is dropped. Channel b is filtered out,
    // both its channel entry and its programme.
    const QByteArray input =
        tv("<channel id=\"a\"><display-name>A</display-name></channel>"
           "<channel id=\"b\"><display-name>B</display-name></channel>" +
           programme("a", "20240101000000", "20240101010000", "Vorher") +
           programme("a", "20240101010000", nullptr, "Offen") + // ends where the next one starts
           programme("a", "20240101030000", "20240101040000", "Drin") +
           programme("a", "20240101050000", "20240101060000", "Danach") +
           programme("b", "20240101030000", "20240101040000", "Anderer Sender"));
    GuideSelection selection;
    selection.keepChannel = [](QByteArrayView id) { return id == "a"; };
    selection.from = kDay0 + 3600 + 1;
    selection.to = kDay0 + 5 * 3600;
    const ParsedGuide guide = read(input, selection);
    EXPECT_EQ(lines(guide), (QStringList{"a 3600..10800 Offen", "a 10800..14400 Drin"}));
    EXPECT_EQ(channelLines(guide), QStringList{"a:A"});

    // The last programme before the window's end is closed by the first one after it.
    GuideSelection window;
    // Danach starts after this window's end and is not kept, yet its 02:00 start still sets
    // Offen's stop to 7200.
    window.to = kDay0 + 3600 + 1;
    EXPECT_EQ(lines(read(tv(programme("a", "20240101010000", nullptr, "Offen") +
                            programme("a", "20240101020000", nullptr, "Danach")),
                         window)),
              QStringList{"a 3600..7200 Offen"});
}

// --- Bad input ---

TEST(XmltvReader, RefusesWhatIsNoGuideWithAMessage) {
    // Repeating the programme 200 times makes the gzip output long enough to cut in half. Flipping
    // two middle bytes with 0x55 damages its data without shortening it.
    const QByteArray guide = tv(programme("a", "20240101000000", "20240101010000", "Eins").repeated(200));
    const QByteArray packed = gzip(guide);
    QByteArray damaged = packed;
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    damaged[damaged.size() / 2 + 1] = char(damaged[damaged.size() / 2 + 1] ^ 0x55);
    struct Case {
        const char* name;
        QByteArray input;
        QString message;
        qint64 limit = kMaxGuideBytes;
    };
    // Each case must throw an ImportException whose message equals the one built by the matching
    // error helper. In the zip bomb case, the packed input is small, but its 8 MiB of unpacked
    // spaces exceed the 1 MiB limit.
    const Case cases[] = {
        {"nothing", "", guideNotXmltv().message()},
        {"garbage", "\x01\x02 this is not xml at all", guideNotXmltv().message()},
        {"a JSON answer", R"({"user_info":{"auth":0}})", guideNotXmltv().message()},
        {"another XML document", "<?xml version=\"1.0\"?><rss><channel/></rss>", guideNotXmltv().message()},
        {"an HTML page", "<!DOCTYPE html>\n<html><head><title>Login</title></head><body></body></html>",
         guideIsWebPage().message()},
        {"an HTML page without DOCTYPE", "\n<HTML><BODY>404 Not Found</BODY></HTML>",
         guideIsWebPage().message()},
        {"a truncated gzip", packed.first(packed.size() / 2), guideTruncated().message()},
        {"a truncated xz", xz(guide).chopped(20), guideTruncated().message()},
        {"damaged gzip data", damaged, guideDamaged().message()},
        {"a zip bomb", gzip(QByteArray(8 << 20, ' ').prepend("<tv>"), 9), guideTooLarge(1 << 20).message(),
         1 << 20},
        {"a plain guide over the limit", guide, guideTooLarge(4096).message(), 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Input is fed in 1000-byte pieces, so the error may come from feed or from finish.
        // Reaching ADD_FAILURE means neither of them threw.
        try {
            read(c.input, {}, 1000, c.limit);
            ADD_FAILURE() << "no error";
        } catch (const ImportException& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(XmltvReader, StopsAnEndlessAnswerAtTheLimitWithBoundedMemory) {
    // An endless stream of one never-ending element: the reader must neither keep it nor read past the
    // limit.
    XmltvReader reader({}, 64 << 20);
    reader.feed("<tv><programme channel=\"a\" start=\"20240101000000\"><title>");
    const QByteArray block(1 << 20, 'x');
    qint64 fed = 0;
    try {
        for (; fed < (128 << 20); fed += block.size())
            reader.feed(block);
        ADD_FAILURE() << "no error";
    } catch (const ImportException& e) {
        EXPECT_EQ(e.message(), guideTooLarge(64 << 20).message());
    }
    // fed counts only the blocks accepted before the throwing feed, so it must not exceed the
    // limit.
    EXPECT_LE(fed, qint64(64 << 20));
}

// Handing programmes on in batches gives what reading whole gives once they are stored (the first of a
// channel and start wins); a channel listed out of time order across batches is named for repair.
TEST(XmltvReader, BatchesGiveTheWholeGuideAndNameChannelsOutOfOrder) {
    // Channels interleaved, each in time order, with a duplicate, missing stops, an overlap, and one
    // programme beyond the window that still ends the one before it.
    QByteArray body;
    // In each hour from 10 to 19, channel a gets a programme with a stop. Channel b gets a stop
    // only when the hour is divisible by 3 (12, 15 and 18). Hour 12 adds a duplicate start on a,
    // and hour 15 adds C long running to 23:00, which C late at 19:00 overlaps.
    for (int hour = 10; hour < 20; ++hour) {
        const QByteArray h = QByteArray::number(hour);
        const QByteArray start = "20261217" + h + "0000 +0000";
        const QByteArray stop = "20261217" + h + "5000 +0000";
        body += programme("a", start.constData(), stop.constData(), "A" + h);
        body += programme("b", start.constData(), hour % 3 ? nullptr : stop.constData(), "B" + h);
        if (hour == 12)
            body += programme("a", start.constData(), stop.constData(), "A dup");
        if (hour == 15)
            body +=
                programme("c", ("20261217" + h + "3000 +0000").constData(), "20261217230000 +0000", "C long");
    }
    body += programme("c", "20261217190000 +0000", "20261217200000 +0000", "C late");
    body += programme("b", "20261230000000 +0000", "20261230010000 +0000", "B beyond");
    GuideSelection window;
    window.to = 1798500000; // 2026-12-29
    const ParsedGuide whole = read(tv(body), window);

    XmltvReader reader(window);
    QList<GuideProgramme> batched;
    // A batch size of 1 hands programmes out as soon as possible, and the sink collects them all.
    reader.setBatchSink(1, [&batched](QList<GuideProgramme>&& batch) { batched += batch; });
    reader.feed(tv(body));
    const ParsedGuide rest = reader.finish();
    // Everything has gone to the sink, so finish returns no programmes but still returns all
    // channels. Every channel here is in time order, so none is named.
    EXPECT_TRUE(rest.programmes.isEmpty());
    EXPECT_EQ(rest.channels, whole.channels);
    EXPECT_TRUE(reader.unorderedChannels().isEmpty());
    // As the store keeps them: per channel and start, the first written.
    std::stable_sort(batched.begin(), batched.end(), [](const GuideProgramme& x, const GuideProgramme& y) {
        return std::pair(x.channel.view(), x.start) < std::pair(y.channel.view(), y.start);
    });
    batched.erase(std::unique(batched.begin(), batched.end(),
                              [](const GuideProgramme& x, const GuideProgramme& y) {
                                  return x.channel == y.channel && x.start == y.start;
                              }),
                  batched.end());
    QList<GuideProgramme> expected = whole.programmes;
    // The whole-read result is sorted the same way so that the two lists can be compared element
    // by element.
    std::stable_sort(expected.begin(), expected.end(), [](const GuideProgramme& x, const GuideProgramme& y) {
        return std::pair(x.channel.view(), x.start) < std::pair(y.channel.view(), y.start);
    });
    EXPECT_EQ(batched, expected);

    // A programme before what was already handed on.
    XmltvReader late;
    late.setBatchSink(1, [](QList<GuideProgramme>&&) {});
    // "early" at 10:30 reaches channel a after a's 12:00 programme has already been handed out, so
    // only a is named. Channel b has a single programme and stays in order.
    late.feed(tv(programme("a", "20261217100000 +0000", nullptr, "1") +
                 programme("a", "20261217110000 +0000", nullptr, "2") +
                 programme("a", "20261217120000 +0000", nullptr, "3") +
                 programme("b", "20261217100000 +0000", nullptr, "x") +
                 programme("a", "20261217103000 +0000", nullptr, "early")));
    late.finish();
    EXPECT_EQ(late.unorderedChannels(), QList<Utf8Text>{"a"});
}
