/*
 * Checks how catchup addresses for past programmes are built from an entry, its playlist and a set
 * of times. One fixed programme, starting at kStart and lasting 45 minutes 10 seconds, is seen
 * both after its end (kEnded) and while it runs (kRunning). Small builders make live entries and
 * M3U or Xtream playlists around it. The tests cover the template placeholders, each catchup mode
 * and address shape, the archive window, and the server's zone or UTC offset used for Xtream start
 * times. They repeat under several viewer zones, so the machine's own zone is shown not to leak
 * in.
 */
#include "CatchupAddress.h"
#include "CatchupTemplate.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace koru42;
using koru42::test::ViewerZone;

namespace {

// 2026-03-29 00:30:00 UTC, the night Central Europe moves its clocks forward.
constexpr qint64 kStart = 1774744200;
// 45 minutes 10 seconds: the minutes round up to 46.
constexpr qint64 kEnd = kStart + 45 * 60 + 10;
// Three hours after the start, so the programme has ended and lies well inside any archive window;
// the {offset} placeholder is this minus the start, 10800 seconds.
constexpr qint64 kLater = kStart + 3 * 3600;
constexpr CatchupTimes kEnded{kStart, kEnd, kLater};
// Now is ten minutes after the start and before the end, so Flussonic addresses take their running
// form.
constexpr CatchupTimes kRunning{kStart, kEnd, kStart + 600};

// Expected texts are built from the epoch seconds written as decimal strings.
const QString S = QString::number(kStart);
const QString E = QString::number(kEnd);
const QString N = QString::number(kLater);

// Builds a live entry with the given catchup mode, stream address, template and archive days;
// unset optionals stay empty, which the archive-window cases read as the default reach of a week.
MediaItem entry(std::optional<CatchupMode> mode, const QString& stream,
                std::optional<QString> source = std::nullopt, std::optional<qint64> days = std::nullopt) {
    MediaItem m;
    m.kind = MediaKind::live;
    m.name = QStringLiteral("Kanal");
    m.streamUrl = stream;
    m.catchupMode = mode;
    m.catchupSource = std::move(source);
    m.catchupDays = days;
    return m;
}

Playlist m3uList() {
    Playlist p;
    p.kind = QStringLiteral("m3u");
    p.url = QStringLiteral("http://lists.example/tv.m3u");
    return p;
}

Playlist xtreamAccount(std::optional<QString> zone = std::nullopt,
                       std::optional<qint64> offset = std::nullopt) {
    Playlist p;
    p.kind = QStringLiteral("xtream");
    p.url = QStringLiteral("panel.example:8080/");
    p.username = QStringLiteral("user name");
    p.password = QStringLiteral("p/w+");
    p.serverTimeZone = std::move(zone);
    p.serverUtcOffset = offset;
    return p;
}

// The live address already carries the encoded account; externalId 101 is the id that ends the
// timeshift address, and three archive days keep kEnded playable.
MediaItem xtreamEntry(const char* extension) {
    MediaItem m = entry(CatchupMode::xc,
                        QStringLiteral("http://panel.example:8080/live/user%20name/p%2Fw%2B/101.") +
                            QLatin1String(extension),
                        std::nullopt, 3);
    m.externalId = QStringLiteral("101");
    return m;
}

constexpr auto kDefault = CatchupMode::defaultMode;
constexpr auto kAppend = CatchupMode::append;
constexpr auto kShift = CatchupMode::shift;
constexpr auto kFlussonic = CatchupMode::flussonic;
constexpr auto kXc = CatchupMode::xc;

} // namespace

TEST(CatchupTemplate, Placeholders) {
    const struct {
        const char* pattern;
        QString expected;
    } cases[] = {
        {"{utc}|${start}", S + "|" + S},
        {"{utcend}|${end}", E + "|" + E},
        {"{lutc}|${now}", N + "|" + N},
        {"{Y}-{m}-{d} {H}:{M}:{S}", "2026-03-29 00:30:00"},
        {"{duration}|{duration:60}|{duration:3600}", "2710|46|1"},
        {"{offset}|{offset:60}|{offset:7}", "10800|180|1543"},
        {"{utc:YmdHMS}", "20260329003000"},
        {"{utcend:Y-m-d H:M:S}", "2026-03-29 01:15:10"},
        {"{lutc:%Y%m%d-%H%M}", "20260329-0330"},
        {"{utc:d.m.Y}", "29.03.2026"},
        // What names nothing stays as written.
        {"{foo}|${bar}|${utc}|{duration:0}|{duration:x}|{offset:-60}|{}|{utc",
         "{foo}|${bar}|${utc}|{duration:0}|{duration:x}|{offset:-60}|{}|{utc"},
        {"http://a.example/p?s={utc}&x={foo}&d={duration:60}", "http://a.example/p?s=" + S + "&x={foo}&d=46"},
        {"", ""},
    };
    // The parts are UTC's, not the viewer's.
    const ViewerZone viewer("America/New_York");
    // Each placeholder resolves in UTC although the viewer zone is New York. {duration:60} is 2710
    // seconds over 60, 45.17, rounded up to 46; {duration:3600} rounds 0.75 up to 1; {offset:7} is
    // 10800 over 7, 1542.86, rounded up to 1543.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(expandCatchupTemplate(QString::fromUtf8(c.pattern), kEnded), c.expected);
    }
}

// Xtream addresses carry the length in minutes, 46 for 2710 seconds rounded up, followed by the
// start as Y-m-d:H-M; Flussonic ones carry the start in epoch seconds followed by the length in
// seconds, 2710.
TEST(CatchupAddress, EveryModeAndForm) {
    const struct {
        const char* name;
        MediaItem entry;
        Playlist playlist;
        CatchupTimes times;
        std::optional<QString> expected;
    } cases[] = {
        // The Xtream account's entries: its server, its encoded account, the entry's id.
        {"xtream ts", xtreamEntry("ts"), xtreamAccount(), kEnded,
         "http://panel.example:8080/timeshift/user%20name/p%2Fw%2B/46/2026-03-29:00-30/101.ts"},
        {"xtream m3u8", xtreamEntry("m3u8"), xtreamAccount(), kEnded,
         "http://panel.example:8080/timeshift/user%20name/p%2Fw%2B/46/2026-03-29:00-30/101.m3u8"},
        {"xtream in the server's zone", xtreamEntry("ts"), xtreamAccount("Europe/Istanbul"), kEnded,
         "http://panel.example:8080/timeshift/user%20name/p%2Fw%2B/46/2026-03-29:03-30/101.ts"},
        // M3U lists of Xtream-shaped addresses.
        {"xc /live/ form", entry(kXc, "http://srv.example/live/u/p/55.ts"), m3uList(), kEnded,
         "http://srv.example/timeshift/u/p/46/2026-03-29:00-30/55.ts"},
        {"xc short form", entry(kXc, "http://srv.example:25461/u/p/55"), m3uList(), kEnded,
         "http://srv.example:25461/timeshift/u/p/46/2026-03-29:00-30/55.ts"},
        {"xc hls with a query", entry(kXc, "https://srv.example/live/u/p/55.m3u8?token=x"), m3uList(), kEnded,
         "https://srv.example/timeshift/u/p/46/2026-03-29:00-30/55.m3u8"},
        {"xc of another shape", entry(kXc, "http://srv.example/channel/55.ts"), m3uList(), kEnded,
         std::nullopt},
        // default: the template is the address.
        {"default",
         entry(kDefault, "http://s.example/ch1.m3u8", "http://arc.example/ch1/{utc}-{utcend}.m3u8?n={lutc}"),
         m3uList(), kEnded, "http://arc.example/ch1/" + S + "-" + E + ".m3u8?n=" + N},
        {"default without a template works as shift", entry(kDefault, "http://s.example/ch1.m3u8"), m3uList(),
         kEnded, "http://s.example/ch1.m3u8?utc=" + S + "&lutc=" + N},
        {"default to a file", entry(kDefault, "http://s.example/ch1", "file:///tmp/{utc}.ts"), m3uList(),
         kEnded, std::nullopt},
        // append: the template follows the live address.
        {"append", entry(kAppend, "http://s.example/ch1", "?utc={utc}&lutc={lutc}"), m3uList(), kEnded,
         "http://s.example/ch1?utc=" + S + "&lutc=" + N},
        {"append without a template", entry(kAppend, "http://s.example/ch1"), m3uList(), kEnded,
         std::nullopt},
        // shift: the times join the query.
        {"shift", entry(kShift, "http://s.example/ch1.ts"), m3uList(), kEnded,
         "http://s.example/ch1.ts?utc=" + S + "&lutc=" + N},
        {"shift after a query", entry(kShift, "http://s.example/ch1.ts?token=a"), m3uList(), kEnded,
         "http://s.example/ch1.ts?token=a&utc=" + S + "&lutc=" + N},
        {"shift after an empty query", entry(kShift, "http://s.example/ch1.ts?"), m3uList(), kEnded,
         "http://s.example/ch1.ts?utc=" + S + "&lutc=" + N},
        // flussonic: a closed window once the programme has ended, from its start while it runs.
        {"flussonic index ended", entry(kFlussonic, "http://f.example/ch/index.m3u8?token=t"), m3uList(),
         kEnded, "http://f.example/ch/index-" + S + "-2710.m3u8?token=t"},
        {"flussonic video ended", entry(kFlussonic, "http://f.example/ch/video.m3u8"), m3uList(), kEnded,
         "http://f.example/ch/video-" + S + "-2710.m3u8"},
        {"flussonic mono ended", entry(kFlussonic, "http://f.example/ch/mono.m3u8"), m3uList(), kEnded,
         "http://f.example/ch/mono-" + S + "-2710.m3u8"},
        {"flussonic index running", entry(kFlussonic, "http://f.example/ch/index.m3u8?token=t"), m3uList(),
         kRunning, "http://f.example/ch/timeshift_abs-" + S + ".m3u8?token=t"},
        {"flussonic video running", entry(kFlussonic, "http://f.example/ch/video.m3u8"), m3uList(), kRunning,
         "http://f.example/ch/timeshift_abs_video-" + S + ".m3u8"},
        {"flussonic mono running", entry(kFlussonic, "http://f.example/ch/mono.m3u8"), m3uList(), kRunning,
         "http://f.example/ch/timeshift_abs_mono-" + S + ".m3u8"},
        {"flussonic mpegts ended", entry(kFlussonic, "http://f.example/ch/mpegts"), m3uList(), kEnded,
         "http://f.example/ch/archive-" + S + "-2710.ts"},
        {"flussonic mpegts running", entry(kFlussonic, "http://f.example/ch/mpegts?token=t"), m3uList(),
         kRunning, "http://f.example/ch/timeshift_abs-" + S + ".ts?token=t"},
        {"flussonic of another form", entry(kFlussonic, "http://f.example/ch/playlist.m3u8"), m3uList(),
         kEnded, std::nullopt},
        {"flussonic without a path", entry(kFlussonic, "http://f.example"), m3uList(), kEnded, std::nullopt},
        // No archive, no address.
        {"no archive", entry(std::nullopt, "http://s.example/ch1.ts"), m3uList(), kEnded, std::nullopt},
    };
    // The viewer's own zone changes none of it.
    for (const char* viewer : {"Europe/Berlin", "Asia/Tokyo"}) {
        const ViewerZone zone(viewer);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(viewer) + ": " + c.name);
            // A nullopt expectation means no address at all: an Xtream address of an unreadable
            // shape, a template that is not http, append without a template, an unknown Flussonic
            // file name or path, or no catchup mode.
            EXPECT_EQ(catchupAddress(c.entry, c.playlist, c.times), c.expected);
        }
    }
}

TEST(CatchupAddress, TheArchiveWindow) {
    constexpr qint64 kDay = 24 * 3600;
    constexpr qint64 kNow = kLater;
    const struct {
        const char* name;
        std::optional<qint64> days;
        qint64 start;
        qint64 end;
        bool playable;
    } cases[] = {
        {"inside three days", 3, kNow - 3 * kDay + 1, kNow - 2 * kDay, true},
        {"exactly three days back", 3, kNow - 3 * kDay, kNow - 2 * kDay, true},
        {"a second before the window", 3, kNow - 3 * kDay - 1, kNow - 2 * kDay, false},
        {"running", 3, kNow - 60, kNow + 3600, true},
        {"starts now", 3, kNow, kNow + 3600, false},
        {"in the future", 3, kNow + 60, kNow + 3600, false},
        {"no length", 3, kNow - 3600, kNow - 3600, false},
        {"unstated days reach a week", std::nullopt, kNow - 7 * kDay, kNow - 7 * kDay + 60, true},
        {"unstated days, a week and a second", std::nullopt, kNow - 7 * kDay - 1, kNow - 7 * kDay + 60,
         false},
        {"zero days", 0, kNow - 3600, kNow - 60, false},
    };
    // isInArchive and catchupAddress must agree on every case. The window opens days times 24
    // hours before now, with that instant included, and a start at now or later is refused. A
    // programme of zero length never plays, unstated days count as seven, and zero days allow
    // nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MediaItem e =
            entry(CatchupMode::shift, QStringLiteral("http://s.example/ch1.ts"), std::nullopt, c.days);
        const CatchupTimes times{c.start, c.end, kNow};
        EXPECT_EQ(isInArchive(e, times), c.playable);
        EXPECT_EQ(catchupAddress(e, m3uList(), times).has_value(), c.playable);
    }
    // Only live entries have an archive: a movie that is otherwise the same is refused even for
    // the ended programme.
    MediaItem film = entry(CatchupMode::shift, QStringLiteral("http://s.example/film.mkv"));
    film.kind = MediaKind::movie;
    EXPECT_FALSE(isInArchive(film, kEnded));
}

// The start is written in the server's zone, across both changes of daylight saving time of the server
// and of the viewer, whatever zone the viewer's machine is set to.
TEST(CatchupAddress, TheServersZoneAcrossDaylightSavingChanges) {
    const struct {
        const char* server;
        const char* utc; // the programme's start
        const char* written;
    } cases[] = {
        // New York moves forward on 8 March and back on 1 November 2026.
        {"America/New_York", "2026-03-08T06:30:00Z", "2026-03-08:01-30"},
        {"America/New_York", "2026-03-08T07:30:00Z", "2026-03-08:03-30"},
        {"America/New_York", "2026-03-29T00:30:00Z", "2026-03-28:20-30"},
        {"America/New_York", "2026-03-29T01:30:00Z", "2026-03-28:21-30"},
        {"America/New_York", "2026-10-25T00:30:00Z", "2026-10-24:20-30"},
        {"America/New_York", "2026-10-25T01:30:00Z", "2026-10-24:21-30"},
        {"America/New_York", "2026-11-01T05:30:00Z", "2026-11-01:01-30"},
        {"America/New_York", "2026-11-01T06:30:00Z", "2026-11-01:01-30"},
        // Istanbul keeps +3 all year while Central Europe moves on 29 March and 25 October.
        {"Europe/Istanbul", "2026-03-29T00:30:00Z", "2026-03-29:03-30"},
        {"Europe/Istanbul", "2026-03-29T01:30:00Z", "2026-03-29:04-30"},
        {"Europe/Istanbul", "2026-10-25T00:30:00Z", "2026-10-25:03-30"},
        {"Europe/Istanbul", "2026-10-25T01:30:00Z", "2026-10-25:04-30"},
        // A server in the viewer's zone, for a viewer elsewhere.
        {"Europe/Berlin", "2026-03-29T00:30:00Z", "2026-03-29:01-30"},
        {"Europe/Berlin", "2026-03-29T01:30:00Z", "2026-03-29:03-30"},
        {"Europe/Berlin", "2026-10-25T00:30:00Z", "2026-10-25:02-30"},
        {"Europe/Berlin", "2026-10-25T01:30:00Z", "2026-10-25:02-30"},
    };
    for (const char* viewer : {"Europe/Berlin", "America/New_York", "UTC"}) {
        const ViewerZone zone(viewer);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(viewer) + " watching " + c.server + " at " + c.utc);
            // Each UTC start becomes the server's wall clock. Around New York's spring change,
            // 06:30Z writes 01:30 and 07:30Z writes 03:30, so the skipped hour never appears. At
            // its autumn change, 05:30Z and 06:30Z both write 01:30, once in daylight time and
            // once in standard time.
            const qint64 start =
                QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate).toSecsSinceEpoch();
            // One hour long, so the minutes in the path are 60; now, two hours on, keeps the
            // programme ended.
            const CatchupTimes times{start, start + 3600, start + 2 * 3600};
            EXPECT_EQ(catchupAddress(xtreamEntry("ts"), xtreamAccount(QString::fromLatin1(c.server)), times),
                      QStringLiteral("http://panel.example:8080/timeshift/user%20name/p%2Fw%2B/60/") +
                          QLatin1String(c.written) + QStringLiteral("/101.ts"));
        }
    }
}

// A server that names no zone: its offset from UTC, as its clock told at the import.
TEST(CatchupAddress, TheServersOffsetWhenItNamesNoZone) {
    const struct {
        const char* name;
        std::optional<QString> zone;
        std::optional<qint64> offset;
        const char* written;
    } cases[] = {
        {"three hours ahead", std::nullopt, 3 * 3600, "2026-03-29:03-30"},
        {"five hours behind, the day before", std::nullopt, -5 * 3600, "2026-03-28:19-30"},
        {"half an hour", std::nullopt, 5 * 3600 + 1800, "2026-03-29:06-00"},
        {"a zone this machine does not know", "Mars/Olympus", 3600, "2026-03-29:01-30"},
        {"a known zone wins over the offset", "Europe/Istanbul", -5 * 3600, "2026-03-29:03-30"},
        {"nothing known: UTC", std::nullopt, std::nullopt, "2026-03-29:00-30"},
    };
    const ViewerZone viewer("Europe/Berlin");
    // The offset is a fixed number of seconds added to the UTC start: +3 h gives 03:30, −5 h goes
    // back to 19:30 of the day before, and +5.5 h gives 06:00. An unknown zone name falls back to
    // the offset, a known zone ignores it, and with neither the start is written in UTC.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(catchupAddress(xtreamEntry("ts"), xtreamAccount(c.zone, c.offset), kEnded),
                  QStringLiteral("http://panel.example:8080/timeshift/user%20name/p%2Fw%2B/46/") +
                      QLatin1String(c.written) + QStringLiteral("/101.ts"));
    }
}
