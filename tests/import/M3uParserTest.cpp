/*
 * Unit tests for the M3U parser and its helpers. Most tests feed literal list text through
 * parseM3u (via parse) and check the resulting ParsedCatalog: item names, categories, channel
 * numbers, guide addresses, refused entries and archive attributes. Others call m3uEntryKind,
 * normalizeName, isSeparatorName and yearInName directly. A seeded random-bytes test checks that
 * any item that comes out carries a stream address. Two tests check that texts stay whole after
 * their source buffer or Utf8Arena is gone. Tests share no state.
 */
#include "M3uParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace koru42;

namespace {

// The view is built from a NUL-terminated literal and ends at its first zero byte, so inputs given
// this way cannot contain NUL.
ParsedCatalog parse(const char* text) {
    return parseM3u(QByteArrayView(text));
}

// Collects names in list order, so one comparison also checks how many items were kept and in what
// order.
QStringList names(const ParsedCatalog& c) {
    QStringList out;
    for (const ParsedItem& i : c.items)
        out << i.name;
    return out;
}

} // namespace

TEST(M3uParser, TitlesAttributesAndNames) {
    struct Case {
        const char* name;
        const char* text;
        QStringList expectedNames;
    };
    // The name is the text after the first comma outside quotes, with attributes removed but their
    // surrounding spaces kept, hence the double space in "Sport  HD". With nothing after the
    // comma, tvg-name is used if present, even empty; otherwise the stream address is used. With
    // no comma, tvg-name is used. Option lines between entry and address are skipped. An address
    // with no pending entry is dropped. An unterminated quote still leaves "Name".
    const Case cases[] = {
        {"comma inside a quoted group",
         "#EXTINF:-1 group-title=\"News, World\" tvg-id=\"a\",Das Erste\nhttp://x/1.ts\n",
         {"Das Erste"}},
        {"comma inside a quoted user agent",
         "#EXTINF:-1 user-agent=\"Mozilla/5.0 (X11, Linux)\" tvg-name=\"T\",Kanal 1\nhttp://x/1.ts\n",
         {"Kanal 1"}},
        {"bare comma, no tvg-name: the address", "#EXTINF:-1,\nhttp://x/1.ts\n", {"http://x/1.ts"}},
        {"bare comma, empty tvg-name: empty", "#EXTINF:-1 tvg-name=\"\",\nhttp://x/1.ts\n", {""}},
        {"no comma at all: tvg-name",
         "#EXTINF:-1 tvg-name=\"Name From Attr\"\nhttp://x/1.ts\n",
         {"Name From Attr"}},
        {"no attributes", "#EXTINF:40,Plain Name\nhttp://x/1.ts\n", {"Plain Name"}},
        {"attributes after the comma are removed too",
         "#EXTINF:-1,Sport tvg-logo=\"l\" HD\nhttp://x/1.ts\n",
         {"Sport  HD"}},
        {"vlc options between entry and address",
         "#EXTINF:-1,Kanal\n#EXTVLCOPT:http-user-agent=Foo,Bar\n#EXTVLCOPT:x=y\nhttp://x/1.ts\n",
         {"Kanal"}},
        {"address without entry, second address ignored",
         "http://x/0.ts\n#EXTINF:-1,A\nhttp://x/1.ts\nhttp://x/2.ts\n",
         {"A"}},
        {"no header, CRLF, BOM and blanks",
         "\xEF\xBB\xBF#EXTINF:-1,Eins\r\n\r\n  http://x/1.ts  \r\n#EXTINF:-1,Zwei\r\nhttp://x/2.ts",
         {"Eins", "Zwei"}},
        {"Turkish and replacement characters kept",
         "#EXTINF:-1,İstanbul Şahin \xEF\xBF\xBD\nhttp://x/1.ts\n",
         {"İstanbul Şahin �"}},
        {"unterminated attribute value", "#EXTINF:-1 tvg-id=\"abc,Name\nhttp://x/1.ts\n", {"Name"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(names(parse(c.text)), c.expectedNames);
    }
}

TEST(M3uParser, GroupsAndCategories) {
    // An #EXTGRP before any entry does not reach the first entry. An #EXTGRP after an entry line
    // counts for that entry and is trimmed. A blank group-title yields to #EXTGRP, while a
    // non-blank one wins over it and is trimmed.
    const ParsedCatalog c =
        parse("#EXTM3U\n"
              "#EXTGRP:Before\n"
              "#EXTINF:-1,No Group\nhttp://x/live/1.ts\n"
              "#EXTINF:-1,From Grp\n#EXTGRP: Music \nhttp://x/live/2.ts\n"
              "#EXTINF:-1 group-title=\"  \",Blank Title Uses Grp\n#EXTGRP:Music\nhttp://x/3.ts\n"
              "#EXTINF:-1 group-title=\" Kids \",Attr Wins\n#EXTGRP:Music\nhttp://x/4.ts\n"
              "#EXTINF:-1 group-title=\"Kids\",Same Group Movie\nhttp://x/m.mkv\n");
    ASSERT_EQ(c.items.size(), 5);
    EXPECT_EQ(c.items[0].categoryExternalId, std::nullopt);
    EXPECT_EQ(c.items[1].categoryExternalId, QStringLiteral("Music"));
    EXPECT_EQ(c.items[2].categoryExternalId, QStringLiteral("Music"));
    EXPECT_EQ(c.items[3].categoryExternalId, QStringLiteral("Kids"));
    // Each kind and group name appears once, in first-seen order: the .mkv address makes the last
    // entry a movie, so Kids also appears as a movie category. No Group adds none.
    EXPECT_EQ(c.categories, (QList<ParsedCategory>{{MediaKind::live, "Music", "Music"},
                                                   {MediaKind::live, "Kids", "Kids"},
                                                   {MediaKind::movie, "Kids", "Kids"}}));
}

TEST(M3uParser, ChannelNumbersIdsLogosAndYears) {
    const ParsedCatalog c = parse("#EXTINF:-1 tvg-logo=\" http://l/1.png \" tvg-id=\"\",A\nhttp://x/1.ts\n"
                                  "#EXTINF:-1 tvg-chno=\"50\" TVG-ID=\"de.b\",B\nhttp://x/2.ts\n"
                                  "#EXTINF:-1 tvg-chno=\"x\" tvg-logo=\" \",C\nhttp://x/3.ts\n"
                                  "#EXTINF:-1 tvg-chno=\"7\",Movie (2019) [2020]\nhttp://x/movie/u/p/9.mp4\n"
                                  "#EXTINF:-1,News (2020)\nhttp://x/4.ts\n");
    ASSERT_EQ(c.items.size(), 5);
    // Live entries without a usable tvg-chno get numbers from a counter of their own. A gets 1. B
    // takes 50 from its attribute without moving the counter. C's "x" falls back to 2. The movie
    // is skipped. News gets 3.
    EXPECT_EQ(c.items[0].channelNumber, 1);
    EXPECT_EQ(c.items[1].channelNumber, 50);
    EXPECT_EQ(c.items[2].channelNumber, 2);
    EXPECT_EQ(c.items[3].channelNumber, std::nullopt); // movies have none and do not count
    EXPECT_EQ(c.items[4].channelNumber, 3);
    // Logo addresses are trimmed and a blank one becomes absent. An empty tvg-id gives no external
    // id. TVG-ID in capitals is still read and fills both externalId and epgId.
    EXPECT_EQ(c.items[0].logoUrl, QStringLiteral("http://l/1.png"));
    EXPECT_EQ(c.items[2].logoUrl, std::nullopt);
    EXPECT_EQ(c.items[0].externalId, std::nullopt);
    EXPECT_EQ(c.items[1].externalId, QStringLiteral("de.b"));
    EXPECT_EQ(c.items[1].epgId, QStringLiteral("de.b"));
    // The first bracketed year wins, "(2019)" over "[2020]". The live entry "News (2020)" gets no
    // year.
    EXPECT_EQ(c.items[3].year, QStringLiteral("2019"));
    EXPECT_EQ(c.items[4].year, std::nullopt);
}

TEST(M3uParser, EntriesWithoutANetworkAddressAreLeftOutAndCounted) {
    const ParsedCatalog c = parse("#EXTM3U\n"
                                  "#EXTINF:-1,File\nfile:///tmp/canary.wav\n"
                                  "#EXTINF:-1,Path\n/etc/passwd\n"
                                  "#EXTINF:-1,Edl\nedl://%10%/etc/passwd;\n"
                                  "#EXTINF:-1,Lavfi\nav://lavfi:sine\n"
                                  "#EXTINF:-1,Data\ndata:audio/wav;base64,UklGRg==\n"
                                  "#EXTINF:-1,Lavf\nlavf://file:/etc/passwd\n"
                                  "#EXTINF:-1,Memory\nmemory://#EXTM3U\n"
                                  "#EXTINF:-1 tvg-logo=\"file:///home/me/.ssh/id_rsa\",Web\nhttp://x/1.ts\n"
                                  "#EXTINF:-1 tvg-logo=\"https://l/2.png\",Secure\nHTTPS://x/2.m3u8\n"
                                  "#EXTINF:-1,Rtmp\nrtmp://x/live/3\n"
                                  "#EXTINF:-1,Rtsp\nrtsp://x/4\n"
                                  "#EXTINF:-1,Multicast\nudp://@239.0.0.1:1234\n"
                                  "#EXTINF:-1,Rtp\nrtp://239.0.0.2:5004\n"
                                  "#EXTINF:-1,Mms\nmms://x/5\n"
                                  "#EXTINF:-1,Srt\nsrt://x:9000\n"
                                  "#EXTINF:-1,Rtmpe\nrtmpe://x/live/6\n");
    // The kept schemes here are http, https (matched regardless of case), rtmp, rtsp, udp, rtp,
    // mms, srt and rtmpe. The refused ones are file, a bare path, edl, av, data, lavf and memory.
    EXPECT_EQ(names(c),
              (QStringList{"Web", "Secure", "Rtmp", "Rtsp", "Multicast", "Rtp", "Mms", "Srt", "Rtmpe"}));
    // Each of the seven refused entries is counted once.
    EXPECT_EQ(c.refusedAddresses, 7);
    // A file: logo on a kept entry is dropped while the entry itself stays.
    EXPECT_EQ(c.items[0].logoUrl, std::nullopt); // images come from the web only
    EXPECT_EQ(c.items[1].logoUrl, QStringLiteral("https://l/2.png"));
    // A refused entry does not take the next address either.
    EXPECT_EQ(c.items[0].streamUrl, QStringLiteral("http://x/1.ts"));
}

TEST(M3uParser, GuideAddressFromTheFirstHeaderAttributeOnly) {
    struct Case {
        const char* text;
        std::optional<QString> expected;
    };
    // epgUrl is the first comma-separated, trimmed address of the first guide attribute of the
    // first header. An empty attribute still decides and gives an empty value. Later headers are
    // not read. URL-TVG in capitals is not recognised.
    const Case cases[] = {
        {"#EXTM3U x-tvg-url=\" http://a/e.xml , http://b/e.xml\" url-tvg=\"http://c\"\n",
         QStringLiteral("http://a/e.xml")},
        {"#EXTM3U url-tvg=\"\"\n#EXTM3U x-tvg-url=\"http://late\"\n", QStringLiteral("")},
        {"#EXTM3U URL-TVG=\"http://upper\"\n", std::nullopt},
        {"#EXTM3U\n", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.text).epgUrl, c.expected) << c.text;
}

TEST(M3uParser, EveryGuideAddressOfTheHeaderIsKeptInOrderOnce) {
    const struct {
        const char* text;
        QStringList expected;
    } cases[] = {
        {"#EXTM3U x-tvg-url=\" http://a/e.xml , http://b/e.xml\" url-tvg=\"http://c,http://a/e.xml\"\n",
         {"http://a/e.xml", "http://b/e.xml", "http://c"}},
        {"#EXTM3U tvg-url=\"http://t.xml.gz\"\n", {"http://t.xml.gz"}},
        {"#EXTM3U url-tvg=\"\"\n#EXTM3U x-tvg-url=\"http://late\"\n", {"http://late"}},
        {"#EXTM3U url-tvg=\" , ,\"\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parse(c.text).guideUrls, c.expected) << c.text;
}

TEST(M3uParser, KindFromAddress) {
    struct Case {
        const char* url;
        MediaKind kind;
    };
    // A /movie/ or /series/ path segment decides the kind (SERIES in capitals too). Otherwise a
    // video extension on the path, ignoring the query and any case, makes a movie. .ts, .m3u8 and
    // no extension stay live. A dot in the host is not an extension, and rtmp with .avi still
    // counts as a movie.
    const Case cases[] = {
        {"http://x.example/movie/u/p/1.ts", MediaKind::movie},
        {"http://x.example/a/film.MKV", MediaKind::movie},
        {"http://x.example/a/b.webm?token=1", MediaKind::movie},
        {"http://x.example/series/u/p/1.ts", MediaKind::series},
        {"http://x.example/SERIES/u/p/1.m3u8", MediaKind::series},
        {"http://x.example/live/u/p/1.ts", MediaKind::live},
        {"http://x.example/live/u/p/1", MediaKind::live},
        {"http://cdn.mp4/stream", MediaKind::live}, // a dot in the host does not count
        {"http://x.example/a.m3u8", MediaKind::live},
        {"rtmp://x/live/y.avi", MediaKind::movie},
    };
    for (const Case& c : cases)
        EXPECT_EQ(m3uEntryKind(QString::fromUtf8(c.url)), c.kind) << c.url;
}

TEST(M3uParser, NormalizeSeparatorsAndYears) {
    // Lowercases, folds accented and Turkish letters to plain ASCII and spells ß as ss. Spaces and
    // punctuation stay, leading and trailing spaces included.
    EXPECT_EQ(normalizeName(QStringLiteral("Müller & Söhne")), QStringLiteral("muller & sohne"));
    EXPECT_EQ(normalizeName(QStringLiteral("Şahin ÇAĞRI Straße Éclair À")),
              QStringLiteral("sahin cagri strasse eclair a"));
    EXPECT_EQ(normalizeName(QStringLiteral("  Iğdır  ")), QStringLiteral("  igdir  "));

    struct Sep {
        const char* name;
        bool separator;
    };
    // Three or more decoration symbols on both sides of a text count as a separator, as do six
    // stars alone. Two asterisks per side, decoration on one side only, five stars alone, or three
    // dashes do not.
    const Sep seps[] = {
        {"★★★ SPORTS ★★★", true}, {"##### DE #####", true}, {"  ===|| x ||===  ", true}, {"★★★★★", false},
        {"★★★★★★", true},         {"** News **", false},    {"Sport ★★★", false},        {"---", false}};
    for (const Sep& s : seps)
        EXPECT_EQ(isSeparatorName(QString::fromUtf8(s.name)), s.separator) << s.name;

    // Brackets may be mismatched, as in "(1999]". The year must be four digits inside brackets:
    // 1899 and "20x1" are refused, and the unbracketed 2005 is not read.
    EXPECT_EQ(yearInName(QStringLiteral("Film [2021]")), QStringLiteral("2021"));
    EXPECT_EQ(yearInName(QStringLiteral("Film (1999]")), QStringLiteral("1999"));
    EXPECT_EQ(yearInName(QStringLiteral("Film (1899) (20x1) 2005")), std::nullopt);
}

TEST(M3uParser, RandomBytesNeverCrash) {
    // The fixed seed feeds the same 300 inputs of 1 to 2000 bytes on every run, so a failure can
    // be reproduced.
    quint64 state = 7;
    for (int round = 0; round < 300; ++round) {
        QByteArray junk(1 + int(state % 2000), '\0');
        for (char& c : junk) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            const char alphabet[] = "#EXTINF:-1 ,=\"\n\r\xEF\xBB\xBF\xC2\xA0tvg-idgroup-title/movie.mkv";
            // When the state's top four bits are below 8 (about half the time) the byte comes
            // straight from the state; otherwise it is picked from the alphabet string. The input
            // thus mixes arbitrary bytes with list syntax.
            c = (state >> 60) < 8 ? char(state >> 33) : alphabet[(state >> 33) % (sizeof(alphabet) - 1)];
        }
        const ParsedCatalog c = parseM3u(QByteArrayView(junk));
        // Besides not crashing, every item that does come out must have a stream address.
        for (const ParsedItem& item : c.items)
            EXPECT_FALSE(item.streamUrl.isEmpty());
    }
}

// Entry texts are cut out of the list's buffer: they must stay valid after the caller's buffer is
// gone or overwritten, and bytes that are not UTF-8 are replaced as the text decoder would.
TEST(M3uParser, EntryTextsOutliveTheListAndMalformedBytesAreReplaced) {
    // \xFF in the group and the lone \xC3 ending the name are invalid UTF-8; each is expected to
    // become one U+FFFD.
    const char list[] = "#EXTINF:-1 tvg-id=\"id1\" group-title=\"G\xFF\",Kanal (2001) \xC3\n"
                        "http://x/movie/1.mkv\n";
    const QString replaced = QStringLiteral("Kanal (2001) \uFFFD");
    ParsedCatalog fromHeap;
    {
        // This buffer is freed when the block ends, before any result is read.
        QByteArray owned(list);
        fromHeap = parseM3u(owned);
    }
    // A block of the same size filled with 'Z', so a text still pointing into the freed buffer
    // would read wrong bytes.
    QByteArray reuse(sizeof(list), 'Z'); // likely to land on the freed block
    char onStack[sizeof(list)];
    std::memcpy(onStack, list, sizeof(list));
    // fromRawData wraps the stack array without copying, and the memset right after overwrites it,
    // so every kept text must be the parser's own copy; the size drops the terminating NUL.
    const ParsedCatalog fromRaw = parseM3u(QByteArray::fromRawData(onStack, qsizetype(sizeof(list) - 1)));
    std::memset(onStack, 'Z', sizeof(onStack));

    for (const ParsedCatalog* c : {static_cast<const ParsedCatalog*>(&fromHeap), &fromRaw}) {
        ASSERT_EQ(c->items.size(), 1);
        const ParsedItem& item = c->items[0];
        EXPECT_EQ(item.name, replaced);
        EXPECT_EQ(item.streamUrl, "http://x/movie/1.mkv");
        EXPECT_EQ(item.externalId, std::optional<QString>(QStringLiteral("id1")));
        EXPECT_EQ(item.categoryExternalId, std::optional<QString>(QStringLiteral("G\uFFFD")));
        EXPECT_EQ(item.year, std::optional<QString>(QStringLiteral("2001")));
        EXPECT_EQ(c->categories.value(0).name, QStringLiteral("G\uFFFD"));
    }
}

// Player-API texts are copied into shared blocks that grow from small to large: every text must come
// back whole across block changes, texts too large for a block included, after the arena is gone.
TEST(Utf8Arena, TextsStayWholeAcrossBlocks) {
    std::vector<std::pair<Utf8Text, QByteArray>> kept;
    {
        Utf8Arena arena;
        // Tail sizes are checked in order: i == 1 gets 200 KiB, multiples of 997 get 300 KiB, of
        // 1499 100 KiB, of 13 400 bytes, and the rest get i % 7 bytes. So i = 0, divisible by all
        // of them, gets 300 KiB, and i = 13 gets 400 bytes.
        for (int i = 0; i < 40000; ++i) {
            const QByteArray head = QByteArray::number(i) + ':';
            // Mostly short texts, now and then one of a few hundred bytes, one larger than the first
            // block, or one too large for any block.
            const qsizetype tailSize = i == 1          ? 200 * 1024
                                       : i % 997 == 0  ? 300 * 1024
                                       : i % 1499 == 0 ? 100 * 1024
                                       : i % 13 == 0   ? 400
                                                       : i % 7;
            const QByteArray tail(tailSize, char('a' + i % 26));
            // add joins the two parts into one text; the expected bytes are stored next to it for
            // checking after the arena is destroyed.
            kept.emplace_back(arena.add({head, tail}), head + tail);
        }
        // An empty view gives an empty text.
        EXPECT_EQ(arena.add(QByteArrayView()).bytes(), QByteArray(""));
    }
    // The arena is out of scope here, so each text must still hold its bytes on its own.
    for (const auto& [text, expected] : kept)
        ASSERT_EQ(text.bytes(), expected);
}

// The archive of live entries: their own catchup attributes, the header's as defaults, and the older
// timeshift days.
TEST(M3uParser, ArchiveAttributesOfEntriesAndHeader) {
    // Reduces each item to "mode|source|days", with "-" for any part that is absent.
    const auto described = [](const ParsedCatalog& catalog) {
        QStringList out;
        for (const ParsedItem& i : catalog.items)
            out << (i.catchupMode ? catchupModeName(*i.catchupMode) : QStringLiteral("-")) + u'|' +
                       (i.catchupSource ? i.catchupSource->toString() : QStringLiteral("-")) + u'|' +
                       (i.catchupDays ? QString::number(*i.catchupDays) : QStringLiteral("-"));
        return out;
    };
    // fs and " Flussonic " map to flussonic, and CATCHUP="XC" to xc. An unknown mode drops the
    // whole archive, days included. Header attributes are defaults that each entry overrides one
    // at a time. timeshift alone gives shift, or default when there is a source. catchup-days wins
    // over timeshift. Zero, non-numeric and negative days count as none; alone they give no
    // archive, though an explicit mode stays. Blank entry attributes inherit. Films get none.
    const struct {
        const char* name;
        const char* text;
        QStringList expected;
    } cases[] = {
        {"all three on the entry",
         "#EXTM3U\n#EXTINF:-1 catchup=\"default\" catchup-source=\"http://a/{utc}.ts\" catchup-days=\"3\",A\n"
         "http://x/1.ts\n",
         {"default|http://a/{utc}.ts|3"}},
        {"spellings of the modes",
         "#EXTINF:-1 catchup=\"fs\",A\nhttp://x/1/index.m3u8\n#EXTINF:-1 catchup=\" Flussonic \",B\n"
         "http://x/2/index.m3u8\n#EXTINF:-1 CATCHUP=\"XC\",C\nhttp://x/u/p/3\n"
         "#EXTINF:-1 catchup=\"append\" catchup-source=\"?u={utc}\",D\nhttp://x/4.ts\n"
         "#EXTINF:-1 catchup=\"shift\",E\nhttp://x/5.ts\n",
         {"flussonic|-|-", "flussonic|-|-", "xc|-|-", "append|?u={utc}|-", "shift|-|-"}},
        {"a mode the program does not know: no archive",
         "#EXTINF:-1 catchup=\"vod\" catchup-days=\"3\",A\nhttp://x/1.ts\n",
         {"-|-|-"}},
        {"the header's defaults, each overridden on its own",
         "#EXTM3U catchup=\"shift\" catchup-days=\"5\" catchup-source=\"?t={utc}\"\n"
         "#EXTINF:-1,A\nhttp://x/1.ts\n#EXTINF:-1 catchup-days=\"2\",B\nhttp://x/2.ts\n"
         "#EXTINF:-1 catchup=\"append\",C\nhttp://x/3.ts\n#EXTINF:-1 catchup-source=\"?o={utc}\",D\n"
         "http://x/4.ts\n",
         {"shift|?t={utc}|5", "shift|?t={utc}|2", "append|?t={utc}|5", "shift|?o={utc}|5"}},
        {"timeshift days without a template: shift",
         "#EXTINF:-1 timeshift=\"4\",A\nhttp://x/1.ts\n",
         {"shift|-|4"}},
        {"timeshift days with a template: default",
         "#EXTINF:-1 timeshift=\"4\" catchup-source=\"http://a/{utc}\",A\nhttp://x/1.ts\n",
         {"default|http://a/{utc}|4"}},
        {"catchup-days before timeshift",
         "#EXTINF:-1 timeshift=\"4\" catchup-days=\"6\",A\nhttp://x/1.ts\n",
         {"shift|-|6"}},
        {"timeshift on the header",
         "#EXTM3U timeshift=\"3\"\n#EXTINF:-1,A\nhttp://x/1.ts\n#EXTINF:-1 catchup=\"fs\",B\n"
         "http://x/2/mpegts\n",
         {"shift|-|3", "flussonic|-|3"}},
        {"days that say nothing",
         "#EXTINF:-1 timeshift=\"0\",A\nhttp://x/1.ts\n#EXTINF:-1 catchup-days=\"abc\",B\nhttp://x/2.ts\n"
         "#EXTINF:-1 catchup=\"shift\" catchup-days=\"-2\",C\nhttp://x/3.ts\n",
         {"-|-|-", "-|-|-", "shift|-|-"}},
        {"blank attributes inherit",
         "#EXTM3U catchup=\"xc\" catchup-days=\"7\"\n#EXTINF:-1 catchup=\"\" catchup-days=\" \",A\n"
         "http://x/u/p/1\n",
         {"xc|-|7"}},
        {"films have no archive",
         "#EXTM3U catchup=\"shift\" catchup-days=\"5\"\n#EXTINF:-1,Film\nhttp://x/movie/u/p/1.mkv\n",
         {"-|-|-"}},
        {"no attributes, no archive", "#EXTM3U\n#EXTINF:-1,A\nhttp://x/1.ts\n", {"-|-|-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(described(parse(c.text)), c.expected);
    }
}
