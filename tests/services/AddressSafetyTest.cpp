/*
 * Pins down two address checks and the log redaction. isNetworkStreamAddress must accept the
 * table's network schemes through both its QString and byte overloads, and reject local files, the
 * engine's other protocols and malformed addresses. isWebAddress must be narrower than that.
 * redactAddresses must hide the account parts of stream and API addresses in log text and leave
 * other addresses alone.
 */
#include "LogRedaction.h"
#include "StreamAddress.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace koru42;

// Scheme names match in any case (HTTPS, MMSH), yet FILE is still refused. A good scheme alone is
// not enough: an empty host fails, and so do an empty host after user info, a space in the host, a
// leading space and the empty string.
TEST(StreamAddress, OnlyNetworkStreamsPass) {
    const struct {
        const char* address;
        bool network;
    } cases[] = {
        {"http://host/live/u/p/1.ts", true},
        {"HTTPS://host:8443/a.m3u8", true},
        {"rtmp://media.example/live/stream", true},
        {"rtmps://media.example/live/stream", true},
        {"rtsp://10.0.0.5:554/cam", true},
        {"udp://@239.0.0.1:1234", true},
        {"rtp://239.0.0.2:5004", true},
        {"http://[::1]:8080/x.ts", true},
        // the other network protocols the engine plays
        {"mms://media.example/live", true},
        {"MMSH://media.example/live", true},
        {"mmst://media.example/live", true},
        {"rtmpt://media.example/live/stream", true},
        {"rtmpe://media.example/live/stream", true},
        {"rtmpts://media.example/live/stream", true},
        {"rtmpte://media.example/live/stream", true},
        {"rtsps://10.0.0.5:322/cam", true},
        {"srt://10.0.0.6:9000?mode=caller", true},
        // the engine's raw transports and local helpers stay out
        {"tcp://10.0.0.5:1234", false},
        {"tls://10.0.0.5:1234", false},
        {"unix:///run/x.sock", false},
        {"sftp://host/x.ts", false},
        {"concat:http://h/a.ts|/etc/passwd", false},
        {"subfile,,start,0,end,0,,:/etc/passwd", false},
        {"file:///etc/passwd", false},
        {"FILE:/etc/passwd", false},
        {"/etc/passwd", false},
        {"C:\\Users\\me\\video.mp4", false},
        {"edl://%3%/etc;", false},
        {"av://lavfi:sine", false},
        {"data:video/mp2t;base64,AAAA", false},
        {"memory://abc", false},
        {"lavf://file:/etc/passwd", false},
        {"fd://0", false},
        {"smb://share/x.mkv", false},
        {"ftp://host/x.ts", false},
        {"http:///etc/passwd", false},
        {"http://user:pw@/x", false},
        {"http://ho st/x", false},
        {" http://host/x.ts", false},
        {"", false},
    };
    // Both overloads run on the same text and must agree with the table, so the byte and string
    // checks cannot drift apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(isNetworkStreamAddress(QString::fromUtf8(c.address)), c.network);
        EXPECT_EQ(isNetworkStreamAddress(QByteArrayView(c.address)), c.network);
    }
    // isWebAddress takes the https address but not the same host and path under rtmp, which the
    // stream check accepts. It also refuses a file address.
    EXPECT_TRUE(isWebAddress("https://img.example/1.png"));
    EXPECT_FALSE(isWebAddress("rtmp://img.example/1.png"));
    EXPECT_FALSE(isWebAddress("file:///home/me/.ssh/id_rsa"));
}

// Two account segments are hidden after live, movie, series and timeshift, and right after the
// host in the bare host/USER/PASS/12345 form. The values of the username/password and User/Pass
// query keys are hidden too, and a whole user:password part becomes a single ***. Text without a
// real address, an image path and a four-segment path under an unknown prefix stay as they are.
TEST(LogRedaction, AccountPartsOfEveryAddressAreHidden) {
    const struct {
        const char* text;
        const char* redacted;
    } cases[] = {
        {"Failed to open http://h:8080/live/USER/PASS/101.ts.",
         "Failed to open http://h:8080/live/***/***/101.ts."},
        {"http://h/movie/USER/PASS/7.mkv http://h/series/USER/PASS/8.mp4",
         "http://h/movie/***/***/7.mkv http://h/series/***/***/8.mp4"},
        {"http://h/timeshift/USER/PASS/60/2024-01-01:10-00/5.ts",
         "http://h/timeshift/***/***/60/2024-01-01:10-00/5.ts"},
        {"http://h:80/USER/PASS/12345", "http://h:80/***/***/12345"},
        {"http://h/player_api.php?username=USER&password=PASS&action=get_live_streams",
         "http://h/player_api.php?username=***&password=***&action=get_live_streams"},
        {"https://USER:PASS@h/list.m3u?x=1", "https://***@h/list.m3u?x=1"},
        {"'rtmp://USER:PASS@h/app'", "'rtmp://***@h/app'"},
        {"http://h/get.php?User=USER&Pass=PASS&type=m3u", "http://h/get.php?User=***&Pass=***&type=m3u"},
        {"no address here: a://", "no address here: a://"},
        {"http://h/images/logo.png", "http://h/images/logo.png"},
        {"http://h/a/b/c/d.ts", "http://h/a/b/c/d.ts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString redacted = redactAddresses(QString::fromUtf8(c.text));
        EXPECT_EQ(redacted, QString::fromUtf8(c.redacted));
        // Besides the exact output, neither token may survive anywhere; this catches a redaction
        // that misses the second address in a line.
        EXPECT_FALSE(redacted.contains(QStringLiteral("USER")) || redacted.contains(QStringLiteral("PASS")));
    }
}
