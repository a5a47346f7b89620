/*
 * Makes test media by running ffmpeg into temporary directories and reading the results into
 * memory, then serves byte bodies from a loopback HTTP server for playback tests. The shared media
 * set is generated once and cached, while the make functions build fresh media on each call.
 * MediaServer binds a free port in its constructor and listens on its own thread. serve registers
 * bodies, one catch-all GET handler answers from them, and every request is logged for later
 * inspection. A mutex guards the bodies and the request log, because the handler runs on the
 * server thread while tests call from theirs.
 */
#include "MediaServer.h"

#include <httplib.h>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

namespace koru42::test {

namespace {

// Adds quiet logging and "-y" (overwrite) to the given arguments. stdout and stderr are merged so
// the warning on failure carries ffmpeg's own error text.
bool runFfmpeg(const QStringList& args) {
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
                             QStringLiteral("error"), QStringLiteral("-y")} +
                     args);
    // waitForFinished is false both on the two-minute timeout and when ffmpeg could not be
    // started, so a missing binary also ends here.
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        qWarning().noquote() << "ffmpeg failed:" << args.join(QLatin1Char(' ')) << ffmpeg.readAll();
        return false;
    }
    return true;
}

// Yields an empty array when the file cannot be opened; callers take an empty result as failure.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One input made by one of ffmpeg's generators ("testsrc=…", "sine=…").
QStringList generated(const QString& source) {
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source};
}

// ffmpeg's moving test picture.
QStringList testPicture(int width, int height, int fps, int seconds) {
    return generated(QStringLiteral("testsrc=size=%1x%2:rate=%3:duration=%4")
                         .arg(width)
                         .arg(height)
                         .arg(fps)
                         .arg(seconds));
}

// H.264 quick to make and to decode.
const QStringList& tinyVideo() {
    // Built once on first call; ultrafast and zerolatency keep encoding of the many small test
    // files fast.
    static const QStringList args{QStringLiteral("-c:v"),     QStringLiteral("libx264"),
                                  QStringLiteral("-preset"),  QStringLiteral("ultrafast"),
                                  QStringLiteral("-tune"),    QStringLiteral("zerolatency"),
                                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    return args;
}

// Mono AAC at a low rate.
const QStringList& tinyAudio() {
    static const QStringList args{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                                  QStringLiteral("24k"),  QStringLiteral("-ac"), QStringLiteral("1")};
    return args;
}

// Everything is read into memory before returning, because the temporary directory and its files
// are removed when dir goes out of scope. The single subtitle cue spans the whole three-minute
// film.
TestMedia generate() {
    TestMedia media;
    QTemporaryDir dir;
    const QString movie = dir.filePath(QStringLiteral("movie.mkv"));
    const QString subtitles = dir.filePath(QStringLiteral("movie.srt"));
    {
        QFile srt(subtitles);
        srt.open(QIODevice::WriteOnly);
        srt.write("1\n00:00:00,000 --> 00:03:00,000\nHallo Welt\n");
    }
    const QStringList& tiny = tinyVideo();
    const QStringList& audio = tinyAudio();
    media.live = makeLiveStream(160, 90, 30);
    bool ok = !media.live.isEmpty();
    // The film lasts 180 s at 2 fps with "-g 10", so a keyframe comes every 5 s. It has two audio
    // tones tagged deu and eng and one subtitle track tagged eng. The "ok &&" chain skips every
    // later ffmpeg run once one has failed.
    ok = ok &&
         runFfmpeg(
             QStringList{
                 QStringLiteral("-f"),   QStringLiteral("lavfi"),
                 QStringLiteral("-i"),   QStringLiteral("testsrc2=size=160x90:rate=2:duration=180"),
                 QStringLiteral("-f"),   QStringLiteral("lavfi"),
                 QStringLiteral("-i"),   QStringLiteral("sine=frequency=300:sample_rate=8000:duration=180"),
                 QStringLiteral("-f"),   QStringLiteral("lavfi"),
                 QStringLiteral("-i"),   QStringLiteral("sine=frequency=600:sample_rate=8000:duration=180"),
                 QStringLiteral("-i"),   subtitles,
                 QStringLiteral("-map"), QStringLiteral("0:v"),
                 QStringLiteral("-map"), QStringLiteral("1:a"),
                 QStringLiteral("-map"), QStringLiteral("2:a"),
                 QStringLiteral("-map"), QStringLiteral("3:s"),
                 QStringLiteral("-g"),   QStringLiteral("10")} +
             tiny + audio +
             QStringList{QStringLiteral("-c:s"), QStringLiteral("srt"), QStringLiteral("-metadata:s:a:0"),
                         QStringLiteral("language=deu"), QStringLiteral("-metadata:s:a:1"),
                         QStringLiteral("language=eng"), QStringLiteral("-metadata:s:s:0"),
                         QStringLiteral("language=eng"), movie});
    const QStringList colours{QStringLiteral("red"), QStringLiteral("green"), QStringLiteral("blue")};
    // Three 2-second MPEG-TS episodes in different solid colours. "-g 5" at 10 fps puts a keyframe
    // every half second.
    for (int i = 0; ok && i < colours.size(); ++i) {
        const QString path = dir.filePath(QStringLiteral("episode%1.ts").arg(i));
        ok =
            runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("color=c=%1:size=160x90:rate=10:duration=2").arg(colours[i]),
                                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                  QStringLiteral("sine=frequency=500:sample_rate=8000:duration=2"),
                                  QStringLiteral("-g"), QStringLiteral("5")} +
                      tiny + audio + QStringList{QStringLiteral("-f"), QStringLiteral("mpegts"), path});
        if (ok)
            media.episodes.append(readAll(path));
    }
    // A one-minute film with video only: no audio input is given and no audio codec arguments are
    // appended.
    const QString silent = dir.filePath(QStringLiteral("silent.mkv"));
    ok = ok && runFfmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                     QStringLiteral("testsrc2=size=160x90:rate=2:duration=60"),
                                     QStringLiteral("-g"), QStringLiteral("10")} +
                         tiny + QStringList{silent});
    // Throwing makes every test that needs media fail at once, instead of playing empty bodies.
    if (!ok)
        throw std::runtime_error("test media could not be generated (is ffmpeg installed?)");
    media.movie = readAll(movie);
    media.silent = readAll(silent);
    return media;
}

} // namespace

// A function-local static, so the slow generation runs once per process. If generate throws, the
// static stays unset and the next call tries again.
const TestMedia& testMedia() {
    static const TestMedia media = generate();
    return media;
}

// The keyframe interval is half the frame rate, clamped to at least 1. At 30 fps that is 15
// frames, and at 1 fps, 1/2 = 0 becomes 1. Failure gives an empty array rather than an exception.
QByteArray makeLiveStream(int width, int height, int seconds, int fps) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("live.ts"));
    const bool ok =
        runFfmpeg(testPicture(width, height, fps, seconds) +
                  generated(QStringLiteral("sine=frequency=440:sample_rate=22050:duration=%1").arg(seconds)) +
                  QStringList{QStringLiteral("-g"), QString::number(std::max(1, fps / 2))} + tinyVideo() +
                  tinyAudio() + QStringList{QStringLiteral("-f"), QStringLiteral("mpegts"), path});
    return ok ? readAll(path) : QByteArray();
}

// A Matroska film with one picture and two tones (300 Hz tagged deu, 600 Hz tagged eng), for
// switching audio tracks.
QByteArray makeTwoTrackFilm(int width, int height, int seconds, int fps) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.mkv"));
    const QString tone = QStringLiteral("sine=frequency=%1:sample_rate=22050:duration=%2");
    const bool ok =
        runFfmpeg(testPicture(width, height, fps, seconds) + generated(tone.arg(300).arg(seconds)) +
                  generated(tone.arg(600).arg(seconds)) +
                  QStringList{QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                              QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                              QStringLiteral("-g"), QString::number(std::max(1, fps / 2))} +
                  tinyVideo() + tinyAudio() +
                  QStringList{QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=deu"),
                              QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"), path});
    return ok ? readAll(path) : QByteArray();
}

// "-g 20" at 10 fps gives a keyframe every 2 s, matching "-hls_time 2". "-sc_threshold 0" stops
// extra keyframes at scene changes, so segments are cut evenly. Segments are read as seg0, seg1, …
// up to the first missing number.
HlsFilm makeHlsFilm(int width, int height, int seconds) {
    QTemporaryDir dir;
    const bool ok = runFfmpeg(
        generated(
            QStringLiteral("testsrc2=size=%1x%2:rate=10:duration=%3").arg(width).arg(height).arg(seconds)) +
        generated(QStringLiteral("sine=frequency=440:sample_rate=8000:duration=%1").arg(seconds)) +
        QStringList{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                    QStringLiteral("ultrafast"), QStringLiteral("-g"), QStringLiteral("20"),
                    QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-pix_fmt"),
                    QStringLiteral("yuv420p")} +
        tinyAudio() +
        QStringList{QStringLiteral("-f"), QStringLiteral("hls"), QStringLiteral("-hls_time"),
                    QStringLiteral("2"), QStringLiteral("-hls_playlist_type"), QStringLiteral("vod"),
                    QStringLiteral("-hls_segment_filename"), dir.filePath(QStringLiteral("seg%d.ts")),
                    dir.filePath(QStringLiteral("film.m3u8"))});
    HlsFilm film;
    if (ok) {
        film.playlist = readAll(dir.filePath(QStringLiteral("film.m3u8")));
        for (int i = 0; QFile::exists(dir.filePath(QStringLiteral("seg%1.ts").arg(i))); ++i)
            film.segments.append(readAll(dir.filePath(QStringLiteral("seg%1.ts").arg(i))));
    }
    if (film.playlist.isEmpty() || film.segments.isEmpty())
        throw std::runtime_error("HLS test media could not be generated (is ffmpeg installed?)");
    return film;
}

// Header names compare case-insensitively, and every matching value is returned in arrival order.
// The result is empty when there is none.
QList<QString> MediaServer::Request::header(const std::string& name) const {
    QList<QString> values;
    for (const auto& [key, value] : headers)
        if (QString::fromStdString(key).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
            values.append(QString::fromStdString(value));
    return values;
}

// A single GET handler for every path answers from the served bodies; unknown paths get 404.
MediaServer::MediaServer() : server_(std::make_unique<httplib::Server>()) {
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        std::shared_ptr<std::string> body;
        {
            std::lock_guard lock(mutex_);
            const QString path = QString::fromStdString(request.path);
            const QString target = QString::fromStdString(request.target);
            // Requests are logged before the lookup, so those answered with 404 are counted too.
            requests_.append({target, {request.headers.begin(), request.headers.end()}});
            // The full target, query included, is tried first. The bare path is used only when the
            // target differs and has no entry. With only "/a" served, "/a?x=1" is answered with
            // the body of "/a".
            body = files_.value(target);
            if (!body && target != path && !files_.contains(target))
                body = files_.value(path);
        }
        if (!body) {
            response.status = 404;
            return;
        }
        // The body outlives the answer even if the path is served anew meanwhile.
        response.set_content_provider(body->size(), "application/octet-stream",
                                      [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                          sink.write(body->data() + offset, length);
                                          return true;
                                      });
    });
    // Binds to loopback only, on a port the system picks; a value of zero or below means no port
    // could be bound.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("media server: no free port");
    // Binding happens before the thread starts, so port_ and url are valid as soon as the
    // constructor returns.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// stop must come first: it ends the blocking listen call, without which join would wait forever.
MediaServer::~MediaServer() {
    server_->stop();
    thread_.join();
}

// Replaces any body already served under the path. Answers already under way keep their own shared
// copy.
void MediaServer::serve(const QString& path, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    files_.insert(path, std::make_shared<std::string>(body.toStdString()));
}

// The path is appended as given, so it must begin with "/".
QString MediaServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QList<MediaServer::Request> MediaServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Compares against the full logged target, so "/a?x=1" is not counted for "/a".
int MediaServer::requestCount(const QString& path) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Request& r : requests_)
        n += r.path == path;
    return n;
}

} // namespace koru42::test
