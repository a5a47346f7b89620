#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class Server;
} // namespace httplib

namespace koru42::test {

// Small media made with ffmpeg once per process, kept tiny (160x90, few frames per second, fast
// presets) so that making all of it takes seconds.
struct TestMedia {
    QByteArray live;            // MPEG-TS, 30 s, moving test picture and a tone
    QByteArray movie;           // Matroska, 3 min, audio "deu" and "eng", one "eng" subtitle
    QList<QByteArray> episodes; // three MPEG-TS clips of 2 s, red, green, blue
    QByteArray silent;          // Matroska, 60 s, a picture without any sound
};
// Throws when ffmpeg is missing or fails.
const TestMedia& testMedia();
// A live-like MPEG-TS (moving test picture, tone, a key frame every half second) of any size and
// frame rate.
QByteArray makeLiveStream(int width, int height, int seconds, int fps = 10);
// A Matroska film (moving test picture, a key frame every half second) of any size and frame rate,
// with two audio tracks tagged "deu" and "eng".
QByteArray makeTwoTrackFilm(int width, int height, int seconds, int fps);
// A film cut for HLS by ffmpeg: segments of 2 s named seg0.ts, seg1.ts, … and the VOD playlist naming them.
struct HlsFilm {
    QByteArray playlist;
    QList<QByteArray> segments;
};
HlsFilm makeHlsFilm(int width, int height, int seconds);

// A media server on 127.0.0.1 (a free port), served from its own thread while the object lives. It
// answers registered paths (with byte ranges, so players can seek), 404 for everything else, and
// records the headers of every request.
class MediaServer {
public:
    struct Request {
        QString path; // with the query, if the request had one
        std::multimap<std::string, std::string> headers;
        // Every value of that header, in the order received.
        QList<QString> header(const std::string& name) const;
    };

    MediaServer();
    ~MediaServer();
    MediaServer(const MediaServer&) = delete;
    MediaServer& operator=(const MediaServer&) = delete;

    // `path` may carry a query ("/seg.php?seg=0"); such a path answers only requests with that query.
    void serve(const QString& path, const QByteArray& body);
    // "http://127.0.0.1:<port>" + path
    QString url(const QString& path) const;
    QList<Request> requests() const;
    // Requests made for one path.
    int requestCount(const QString& path) const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    QMap<QString, std::shared_ptr<std::string>> files_;
    QList<Request> requests_;
};

} // namespace koru42::test
