#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace koru42::test {

// A small Xtream player-API provider on 127.0.0.1 (a free port), served from its own thread for the
// lifetime of the object. Answers fixed small catalogs of the three kinds unless told to misbehave, and
// records every request it receives.
class LocalProvider {
public:
    // One received request: the path, the query as the server's form decoder read it, and the headers.
    struct Request {
        QString path;
        QMap<QString, QString> query;
        QString rawQuery;
        std::multimap<std::string, std::string> headers;
        QString userAgent() const;
    };

    // How one answer goes wrong.
    enum class Misbehaviour {
        none,
        status,     // answers with the status set by answerStatus
        slow,       // waits before answering (longer than any shortened time-out)
        html,       // an HTML page instead of JSON
        wrongTypes, // JSON of the wrong shape: an object where an array belongs, and so on
        hangUp,     // sends the start of a 200 answer, then closes the connection
    };

    LocalProvider();
    ~LocalProvider();
    LocalProvider(const LocalProvider&) = delete;
    LocalProvider& operator=(const LocalProvider&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString base() const;

    // Valid account: the account check accepts only this user name and password.
    void setAccount(const QString& username, const QString& password);
    // The account answer's body, replacing the generated one.
    void setAccountBody(const QByteArray& body);
    // A fixed body for one action ("" is the account check).
    void setBody(const QString& action, const QByteArray& body);
    // A plain file served at `path` (for example an M3U list); misbehaviours apply to it as to the
    // account check.
    void setFile(const QString& path, const QByteArray& body);
    // A body made while it is sent: `pattern` over and over up to `totalBytes` (without end when
    // negative), with that length announced in the header or sent in chunks without one.
    struct GeneratedBody {
        QByteArray pattern;
        qint64 totalBytes = -1;
        bool announceLength = false;
    };
    void setGeneratedFile(const QString& path, GeneratedBody body);
    // Bytes already gzip-compressed, sent as they are with "Content-Encoding: gzip".
    void setGzipFile(const QString& path, const QByteArray& compressed);
    // Every path under `prefix` ("/live/") answers `body`, with byte ranges so players can seek. Such
    // a path carries the account like a provider's stream address (prefix, user name, password, file)
    // and is refused (401) unless both match.
    void setStreamBody(const QString& prefix, const QByteArray& body);
    // The panel's archive: /timeshift/{user}/{password}/{minutes}/{YYYY-MM-DD:HH-MM}/{stream id}.{ext}
    // answers a programme's body (with byte ranges) when the account matches (else 401) and the start,
    // written in the server's zone `zone` (an IANA name), the minutes covering the programme and the
    // stream id name one of the programmes (else 404: a panel finds no recording at a wrong time).
    struct ArchivedProgramme {
        QString streamId;
        qint64 start = 0; // UTC seconds
        qint64 stop = 0;
        QByteArray body;
    };
    void setArchive(const QString& zone, const QList<ArchivedProgramme>& programmes);
    // A programme guide at `path`, answered like a panel's xmltv.php or a guide host: with an ETag and a
    // Last-Modified, 304 to a request that names either, and (when `accountRequired`) 401 unless the
    // query carries the account.
    struct GuideBody {
        QByteArray bytes;
        bool validators = true;
        bool accountRequired = false;
    };
    void setGuide(const QString& path, GuideBody guide);
    // Requests for `path` are redirected (302) to `location`.
    void setRedirect(const QString& path, const QString& location);
    // Every answer (action empty) or that of one action misbehaves.
    void misbehave(Misbehaviour how, const QString& action = QString());
    void answerStatus(int status, const QString& action = QString());
    void setSlowMs(int ms) { slowMs_ = ms; }

    QList<Request> requests() const;

    // The fixed catalog's JSON answers.
    static QByteArray liveCategories();
    static QByteArray liveStreams();
    static QByteArray vodCategories();
    static QByteArray vodStreams();
    static QByteArray seriesCategories();
    static QByteArray series();

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    QByteArray defaultBody(const QString& action, const QString& username, const QString& password) const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> slowMs_{3000};

    mutable std::mutex mutex_;
    QList<Request> requests_;
    QString username_ = QStringLiteral("user");
    QString password_ = QStringLiteral("pass");
    std::optional<QByteArray> accountBody_;
    QMap<QString, QByteArray> bodies_;
    QMap<QString, QByteArray> files_;
    QMap<QString, GeneratedBody> generated_;
    QMap<QString, QByteArray> gzipped_;
    QMap<QString, QString> redirects_;
    QMap<QString, GuideBody> guides_;
    QMap<QString, std::shared_ptr<const std::string>> streams_;
    QString archiveZone_;
    // Each programme's path below /timeshift/{user}/{password}/ ("{minutes}/{start}/{id}") and body.
    QMap<QString, std::shared_ptr<const std::string>> archive_;
    // Keyed by action; the entry under the null string applies to every action.
    QMap<QString, std::pair<Misbehaviour, int>> misbehaviours_;
};

} // namespace koru42::test
