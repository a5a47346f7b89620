#include "DemuxerOptions.h"
#include "MpvPlayer.h"
#include "PlayerFixture.h"
#include "StreamAddress.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <mpv/client.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <mutex>

using namespace koru42;
using namespace koru42::test;

namespace {

const QString kRefused = QStringLiteral(
    "Diese Adresse wird nicht abgespielt – nur Netzwerk-Streams (http, https, rtmp, rtmps, rtmpt, rtmpts, "
    "rtmpe, rtmpte, rtsp, rtsps, mms, mmsh, mmst, srt, udp, rtp) sind erlaubt.");

// A playable file that the engine must never open, watched by inotify: any open of it, by any reader
// in this process, is recorded by the kernel.
class Canary {
public:
    Canary() {
        path_ = dir_.file(QStringLiteral("canary.ts"));
        QFile file(path_);
        file.open(QIODevice::WriteOnly);
        file.write(testMedia().episodes.first());
        file.close();
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        watch_ = inotify_add_watch(fd_, QFile::encodeName(path_).constData(), IN_OPEN | IN_ACCESS);
    }
    ~Canary() { ::close(fd_); }
    QString path() const { return path_; }
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    // Whether anything opened or read the file since the watch began.
    bool touched() {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        touched_ = touched_ || n > 0;
        return touched_;
    }

private:
    TempDir dir_;
    QString path_;
    int fd_ = -1;
    int watch_ = -1;
    bool touched_ = false;
};

// Every message of the Qt message handler, from any thread.
class CapturedLog {
public:
    CapturedLog() { previous_ = qInstallMessageHandler(&CapturedLog::handle); }
    ~CapturedLog() { qInstallMessageHandler(previous_); }
    static QStringList lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard lock(mutex_);
        lines_ << text;
    }
    static inline std::mutex mutex_;
    static inline QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

class StreamSafety : public ::testing::Test {
protected:
    void TearDown() override { await(f.playback().stop()); }

    static MediaItem itemAt(const QString& address, MediaKind kind = MediaKind::live) {
        MediaItem item;
        item.id = 9000;
        item.playlistId = 1;
        item.kind = kind;
        item.name = QStringLiteral("Fremd");
        item.streamUrl = address;
        return item;
    }
    QString property(const char* name) {
        char* value = mpv_get_property_string(f.playback().player()->handle(), name);
        const QString text = value ? QString::fromUtf8(value) : QString();
        mpv_free(value);
        return text;
    }
    double duration() { return f.playback().player()->duration(); }

    PlayerFixture f;
};

} // namespace

TEST_F(StreamSafety, LocalAddressesAreRefusedWithAMessageAndNeverOpened) {
    Canary canary;
    ASSERT_TRUE(canary.watching());
    const QString path = canary.path();
    const QStringList addresses{
        QStringLiteral("file://") + path,
        path,
        QStringLiteral("edl://%1;").arg(path),
        QStringLiteral("av://lavfi:sine=frequency=440"),
        QStringLiteral("lavf://file:") + path,
        QStringLiteral("appending://") + path,
        QStringLiteral("data:video/mp2t;base64,") +
            QString::fromLatin1(testMedia().episodes.first().toBase64()),
        QStringLiteral("memory://#EXTM3U\nfile://") + path,
    };
    // A channel plays first, so the refusal also has to stop it.
    await(f.playback().playLive(f.item(QStringLiteral("live|c0")),
                                LiveContext{1, SortMode::Provider, 0, 10, false}));
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.left(80).toStdString());
        await(f.playback().playLive(itemAt(address), LiveContext{1, SortMode::Provider, 0, 10, false}));
        EXPECT_EQ(f.playback().error(), kRefused);
        await(f.playback().playMovie(itemAt(address, MediaKind::movie), std::chrono::milliseconds(0)));
        EXPECT_EQ(f.playback().error(), kRefused);
    }
    SeriesInfo info;
    Episode episode;
    episode.title = QStringLiteral("Eins");
    episode.url = QStringLiteral("file://") + path;
    info.episodes.append(episode);
    await(f.playback().playEpisodes(itemAt(QString(), MediaKind::series), info, 0,
                                    std::chrono::milliseconds(0)));
    EXPECT_EQ(f.playback().error(), kRefused);
    // Nothing plays on behind the message.
    EXPECT_FALSE(waitUntil([&] { return f.playback().player()->hasPosition(); }, 1500));
    EXPECT_FALSE(canary.touched());
}

TEST_F(StreamSafety, RemotePlaylistsCannotOpenALocalFile) {
    Canary canary;
    ASSERT_TRUE(canary.watching());
    const QByteArray local = "file://" + QFile::encodeName(canary.path());
    const HlsFilm film = makeHlsFilm(160, 90, 6);
    ASSERT_GE(film.segments.size(), 3);
    QByteArray playlist = film.playlist;
    playlist.replace("seg1.ts", local);
    f.server.serve(QStringLiteral("/evil/film.m3u8"), playlist);
    for (int i = 0; i < film.segments.size(); ++i)
        f.server.serve(QStringLiteral("/evil/seg%1.ts").arg(i), film.segments[i]);
    await(f.playback().playMovie(itemAt(f.server.url(QStringLiteral("/evil/film.m3u8")), MediaKind::movie),
                                 std::chrono::milliseconds(0)));
    // The demuxer went past the local entry to the segment after it.
    ASSERT_TRUE(waitUntil([&] { return f.server.requestCount(QStringLiteral("/evil/seg2.ts")) > 0; }, 10000));
    waitUntil([] { return false; }, 500);
    EXPECT_FALSE(canary.touched());

    // The engine's own playlist and edit-list readers get the same answer from a server.
    f.server.serve(QStringLiteral("/evil/list.m3u"), "#EXTM3U\n#EXTINF:-1,Lokal\n" + local + "\n");
    f.server.serve(QStringLiteral("/evil/cut.edl"), "# mpv EDL v0\n" + local + ",0,2\n");
    for (const QString& path : {QStringLiteral("/evil/list.m3u"), QStringLiteral("/evil/cut.edl")}) {
        SCOPED_TRACE(path.toStdString());
        await(f.playback().playMovie(itemAt(f.server.url(path), MediaKind::movie),
                                     std::chrono::milliseconds(0)));
        ASSERT_TRUE(waitUntil([&] { return f.server.requestCount(path) > 0; }, 5000));
        waitUntil([] { return false; }, 1500);
        EXPECT_FALSE(canary.touched());
    }
}

TEST_F(StreamSafety, FailingStreamsAreLoggedWithoutTheAccount) {
    f.playback().setErrorGrace(std::chrono::milliseconds(200));
    const QStringList addresses{
        f.server.url(QStringLiteral("/live/geheimuser/geheimpass/404.ts")),
        f.server.url(QStringLiteral("/get.php?username=geheimuser&password=geheimpass&type=ts")),
        f.server.url(QStringLiteral("/geheimuser/geheimpass/404"))
            .replace(QStringLiteral("http://"), QStringLiteral("http://geheimuser:geheimpass@")),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        CapturedLog log;
        await(f.playback().playLive(itemAt(address), LiveContext{1, SortMode::Provider, 0, 10, false}));
        ASSERT_TRUE(waitUntil([&] { return f.playback().error().has_value(); }, 10000));
        const QStringList lines = CapturedLog::lines();
        // The failure was logged, with the address in it.
        const bool quoted = std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.contains(QStringLiteral("engine error")) &&
                   line.contains(QStringLiteral("127.0.0.1"));
        });
        EXPECT_TRUE(quoted) << lines.join(u'\n').toStdString();
        for (const QString& line : lines) {
            EXPECT_FALSE(line.contains(QStringLiteral("geheimuser"))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("geheimpass"))) << line.toStdString();
        }
    }
}

TEST_F(StreamSafety, DemuxerOptionsFollowTheLinkedLibavformat) {
    const QByteArray options = demuxerLavfOptions();
    EXPECT_FALSE(options.contains("file"));
    EXPECT_FALSE(options.contains("data"));
    EXPECT_TRUE(options.contains("protocol_whitelist=[http,https,tcp,tls,crypto,udp,rtp]"));
    // This machine's libavformat checks segment names; the options that lift that check are given
    // exactly when it has them.
    EXPECT_EQ(options.contains("extension_picky=0"), hlsDemuxerHasOption("extension_picky"));
    EXPECT_EQ(options.contains("allowed_segment_extensions=ALL"),
              hlsDemuxerHasOption("allowed_segment_extensions"));
    EXPECT_FALSE(hlsDemuxerHasOption("no_such_option"));
}

TEST_F(StreamSafety, HlsFormsPlayAsOneStreamOfTheRightLength) {
    const HlsFilm film = makeHlsFilm(160, 90, 12);
    const HlsFilm high = makeHlsFilm(320, 180, 12);
    const int count = int(film.segments.size());
    ASSERT_GE(count, 5);
    for (int i = 0; i < count; ++i) {
        f.server.serve(QStringLiteral("/film/seg%1.ts").arg(i), film.segments[i]);
        f.server.serve(QStringLiteral("/odd/seg.php?seg=%1").arg(i), film.segments[i]);
        f.server.serve(QStringLiteral("/master/low/seg%1.ts").arg(i), film.segments[i]);
    }
    for (int i = 0; i < high.segments.size(); ++i)
        f.server.serve(QStringLiteral("/master/high/seg%1.ts").arg(i), high.segments[i]);
    f.server.serve(QStringLiteral("/film/film.m3u8"), film.playlist);
    QByteArray odd = film.playlist;
    for (int i = 0; i < count; ++i)
        odd.replace(QByteArray("seg") + QByteArray::number(i) + ".ts",
                    "seg.php?seg=" + QByteArray::number(i));
    f.server.serve(QStringLiteral("/odd/list.m3u8"), odd);
    f.server.serve(QStringLiteral("/master/low/film.m3u8"), film.playlist);
    f.server.serve(QStringLiteral("/master/high/film.m3u8"), high.playlist);
    f.server.serve(QStringLiteral("/master/index.m3u8"),
                   "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=150000,RESOLUTION=160x90\nlow/film.m3u8\n"
                   "#EXT-X-STREAM-INF:BANDWIDTH=300000,RESOLUTION=320x180\nhigh/film.m3u8\n");
    // A live window: the last segments of a playlist without an end, as a panel serves it.
    QByteArray live = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n";
    for (int i = 0; i < count; ++i)
        live += "#EXTINF:2.000000,\nseg" + QByteArray::number(i) + ".ts\n";
    f.server.serve(QStringLiteral("/film/live.m3u8"), live);

    const struct {
        const char* name;
        QString path;
        double seconds; // 0: live, no length
    } cases[] = {
        {"finished film", QStringLiteral("/film/film.m3u8"), 12},
        {"segments named like seg.php?seg=0", QStringLiteral("/odd/list.m3u8"), 12},
        {"master playlist with two variants", QStringLiteral("/master/index.m3u8"), 12},
        {"live window", QStringLiteral("/film/live.m3u8"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int serial = f.playback().hasPlayer() ? f.playback().player()->fileSerial() : 0;
        await(f.playback().playMovie(itemAt(f.server.url(c.path), MediaKind::movie),
                                     std::chrono::milliseconds(0)));
        // Past the first segment of this file (not a late position of the one before): the stream goes on
        // across segments.
        MpvPlayer* player = f.playback().player();
        ASSERT_TRUE(waitUntil(
            [&] {
                return player->fileSerial() > serial && player->hasPosition() && player->position() > 2.5;
            },
            15000))
            << player->position();
        // Read while it plays; under load the engine may be between two reads of a live playlist, when
        // the format reads empty for a moment.
        EXPECT_TRUE(waitUntil([&] { return property("file-format") == QStringLiteral("hls"); }, 5000))
            << property("file-format").toStdString();
        EXPECT_EQ(property("playlist-count"), QStringLiteral("1"));
        if (c.seconds > 0) {
            // Like the format, the length may read empty for a moment under load.
            EXPECT_TRUE(waitUntil([&] { return std::abs(duration() - c.seconds) <= 0.6; }, 5000))
                << duration();
        }
        EXPECT_FALSE(f.playback().error().has_value());
    }
}
