/*
 * Runs a throw-away HTTP server on a free loopback port that imitates an Xtream panel for tests,
 * handling each GET on the server's own thread. Setters fill mutex-guarded tables of paths,
 * actions and misbehaviours. handle() records the request, copies what applies from those tables
 * under the lock, and builds the answer outside it. The order is: guide, then archive or stream,
 * redirect, gzip file, generated file, and finally misbehaviour or JSON/file body. Misbehaviours
 * only reach that last branch. Destruction raises stopping_ so long-running answers end before the
 * server thread is joined.
 */
#include "LocalProvider.h"

#include <QCryptographicHash>

#include <httplib.h>

#include <QDateTime>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace koru42::test {

namespace {

QString fromStd(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The copied headers sit in a std::multimap with its default ordering, so the name must match
// exactly as received. A missing header gives a null QString.
QString LocalProvider::Request::userAgent() const {
    const auto it = headers.find("User-Agent");
    return it == headers.end() ? QString() : fromStd(it->second);
}

// Binding happens before the thread starts so that port_ is known when the constructor returns. If
// binding fails, the throw happens while no thread exists yet, so nothing needs joining.
LocalProvider::LocalProvider() : server_(std::make_unique<httplib::Server>()) {
    // One request per connection: a kept-alive idle connection would hold up stop() for seconds.
    server_->set_keep_alive_max_count(1);
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("local provider: no free port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket listens from bind on, so requests made before the loop starts just wait in the backlog.
}

// stopping_ goes up first so that slow answers and generated bodies still being sent notice it and
// return. Then stop() ends the accept loop and join() waits for the handler thread.
LocalProvider::~LocalProvider() {
    stopping_ = true;
    server_->stop();
    thread_.join();
}

QString LocalProvider::base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

// Takes effect for requests handled after the lock is released. Earlier requests already compared
// against the old pair.
void LocalProvider::setAccount(const QString& username, const QString& password) {
    std::lock_guard lock(mutex_);
    username_ = username;
    password_ = password;
}

void LocalProvider::setAccountBody(const QByteArray& body) {
    std::lock_guard lock(mutex_);
    accountBody_ = body;
}

void LocalProvider::setFile(const QString& path, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    files_[path] = body;
}

void LocalProvider::setGeneratedFile(const QString& path, GeneratedBody body) {
    std::lock_guard lock(mutex_);
    generated_[path] = std::move(body);
}

void LocalProvider::setGzipFile(const QString& path, const QByteArray& compressed) {
    std::lock_guard lock(mutex_);
    gzipped_[path] = compressed;
}

void LocalProvider::setStreamBody(const QString& prefix, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    streams_[prefix] = std::make_shared<const std::string>(body.toStdString());
}

// Replaces the whole archive. Each key holds a ceiling of minutes, so a programme from 0 to 3601
// seconds gives (3601+59)/60 = 61 and one of exactly 3600 gives 60. A player must compute the same
// minutes and the same zone-local start, or the key misses and it gets 404.
void LocalProvider::setArchive(const QString& zone, const QList<ArchivedProgramme>& programmes) {
    std::lock_guard lock(mutex_);
    archiveZone_ = zone;
    archive_.clear();
    const QTimeZone serverZone(zone.toUtf8());
    for (const ArchivedProgramme& p : programmes) {
        // Written by the panel's own clock, independently of the player's rule.
        const QString start =
            QDateTime::fromSecsSinceEpoch(p.start, serverZone).toString(QStringLiteral("yyyy-MM-dd:HH-mm"));
        const qint64 minutes = (p.stop - p.start + 59) / 60;
        archive_.insert(QString::number(minutes) + u'/' + start + u'/' + p.streamId,
                        std::make_shared<const std::string>(p.body.toStdString()));
    }
}

void LocalProvider::setGuide(const QString& path, GuideBody guide) {
    std::lock_guard lock(mutex_);
    guides_.insert(path, std::move(guide));
}

void LocalProvider::setRedirect(const QString& path, const QString& location) {
    std::lock_guard lock(mutex_);
    redirects_[path] = location;
}

// A null action is stored under an empty key so that it compares equal to the action read from a
// query without one.
void LocalProvider::setBody(const QString& action, const QByteArray& body) {
    std::lock_guard lock(mutex_);
    bodies_[action.isNull() ? QStringLiteral("") : action] = body;
}

// The 500 is kept only to fill the pair; only the status case reads the number.
void LocalProvider::misbehave(Misbehaviour how, const QString& action) {
    std::lock_guard lock(mutex_);
    misbehaviours_[action] = {how, 500};
}

void LocalProvider::answerStatus(int status, const QString& action) {
    std::lock_guard lock(mutex_);
    misbehaviours_[action] = {Misbehaviour::status, status};
}

QList<LocalProvider::Request> LocalProvider::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Everything the answer needs is copied while the lock is held; the response is then built without
// it. A slow or streamed answer therefore never blocks the setters or other requests.
void LocalProvider::handle(const httplib::Request& request, httplib::Response& response) {
    Request seen;
    seen.path = fromStd(request.path);
    for (const auto& [key, value] : request.params)
        seen.query.insert(fromStd(key), fromStd(value));
    seen.headers.insert(request.headers.begin(), request.headers.end());
    // rawQuery keeps the query exactly as it appeared in the target, undecoded, beside the decoded
    // map.
    const auto target = request.target.find('?');
    if (target != std::string::npos)
        seen.rawQuery = fromStd(request.target.substr(target + 1));

    const QString action = seen.query.value(QStringLiteral("action"));
    const QString username = seen.query.value(QStringLiteral("username"));
    const QString password = seen.query.value(QStringLiteral("password"));

    std::pair<Misbehaviour, int> how{Misbehaviour::none, 0};
    QByteArray body;
    bool file = false;
    std::optional<GeneratedBody> generated;
    std::optional<QByteArray> gzipped;
    std::optional<QString> redirect;
    std::shared_ptr<const std::string> stream;
    bool streamAccount = false;
    bool archived = false;
    std::optional<GuideBody> guide;
    {
        std::lock_guard lock(mutex_);
        requests_.append(seen);
        if (guides_.contains(seen.path))
            guide = guides_.value(seen.path);
        // QMap iterates in key order, so the first prefix in that order that the path starts with
        // wins, and the loop stops there. A path like "/live/user/pass/101.ts" gives parts {user,
        // pass, 101.ts}.
        for (auto it = streams_.cbegin(); it != streams_.cend(); ++it) {
            if (!seen.path.startsWith(it.key()))
                continue;
            // The path arrives decoded: "<prefix><user>/<password>/<file>".
            const QStringList parts = seen.path.mid(it.key().size()).split(QLatin1Char('/'));
            stream = it.value();
            streamAccount = parts.size() == 3 && parts[0] == username_ && parts[1] == password_;
            break;
        }
        // Checked after the stream prefixes, so a matching stream prefix is overridden here. The
        // 11 skips "/timeshift/". For ".../60/2024-01-01:10-00/101.ts" the id is "101", and the
        // lookup key is "60/2024-01-01:10-00/101".
        if (seen.path.startsWith(u"/timeshift/")) {
            // "/timeshift/<user>/<password>/<minutes>/<start>/<id>.<ext>", decoded.
            const QStringList parts = seen.path.mid(11).split(QLatin1Char('/'));
            archived = true;
            streamAccount = parts.size() == 5 && parts[0] == username_ && parts[1] == password_;
            if (parts.size() == 5) {
                const QString id = parts[4].section(QLatin1Char('.'), 0, 0);
                stream = archive_.value(parts[2] + u'/' + parts[3] + u'/' + id);
            }
        }
        if (generated_.contains(seen.path))
            generated = generated_.value(seen.path);
        if (gzipped_.contains(seen.path))
            gzipped = gzipped_.value(seen.path);
        if (redirects_.contains(seen.path))
            redirect = redirects_.value(seen.path);
        // An action-specific entry beats the entry for every action.
        if (misbehaviours_.contains(action))
            how = misbehaviours_.value(action);
        else if (misbehaviours_.contains(QString()))
            how = misbehaviours_.value(QString());
        // Like a real panel, every action asks for the account again; wrong credentials get the
        // refusal instead of the catalog.
        const bool refused = seen.path == u"/player_api.php" && !action.isEmpty() &&
                             (username != username_ || password != password_);
        // A configured file wins even over refused credentials. An empty action returns the custom
        // account body whatever the credentials are.
        if (files_.contains(seen.path)) {
            body = files_.value(seen.path);
            file = true;
        } else if (refused)
            body = QByteArrayLiteral(R"J({"user_info":{"auth":0}})J");
        else if (action.isEmpty() && accountBody_)
            body = *accountBody_;
        else if (bodies_.contains(action))
            body = bodies_.value(action);
        else
            body = defaultBody(action, username, password);
    }

    // Guides are answered before any misbehaviour or credentials check other than their own.
    if (guide) {
        if (guide->accountRequired && (username != username_ || password != password_)) {
            response.status = 401;
            return;
        }
        if (guide->validators) {
            // The ETag is the quoted SHA-1 hex of the guide bytes, so it changes exactly when the
            // bytes change. When If-None-Match is present it alone decides; If-Modified-Since
            // counts only without it.
            const std::string etag =
                '"' + QCryptographicHash::hash(guide->bytes, QCryptographicHash::Sha1).toHex().toStdString() +
                '"';
            const std::string modified = "Wed, 16 Dec 2026 10:00:00 GMT";
            response.set_header("ETag", etag);
            response.set_header("Last-Modified", modified);
            if (request.get_header_value("If-None-Match") == etag ||
                (!request.has_header("If-None-Match") &&
                 request.get_header_value("If-Modified-Since") == modified)) {
                response.status = 304;
                return;
            }
        }
        response.set_content(guide->bytes.toStdString(), "application/xml");
        return;
    }
    // A wrong account gives 401 even when the recording exists. A correct account with no matching
    // recording gives 404.
    if (archived && (!stream || !streamAccount)) {
        response.status = streamAccount ? 404 : 401;
        return;
    }
    if (stream) {
        if (!streamAccount) {
            response.status = 401;
            return;
        }
        // A sized content provider lets the library answer byte ranges. The lambda holds its own
        // shared_ptr, so the bytes stay alive even if setStreamBody replaces the entry
        // mid-transfer.
        response.set_content_provider(stream->size(), "application/octet-stream",
                                      [stream](size_t offset, size_t length, httplib::DataSink& sink) {
                                          sink.write(stream->data() + offset, length);
                                          return true;
                                      });
        return;
    }
    if (redirect) {
        response.status = 302;
        response.set_header("Location", redirect->toStdString());
        return;
    }
    if (gzipped) {
        // A type the library does not compress again.
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gzipped->toStdString(), "application/octet-stream");
        return;
    }
    if (generated) {
        // Whole patterns in blocks of about 64 KB, so that sending is not one small write per pattern.
        auto block = std::make_shared<std::string>();
        while (block->size() < 64 * 1024)
            block->append(generated->pattern.constData(), size_t(generated->pattern.size()));
        const auto more = [this, block](qint64 offset, qint64 length, httplib::DataSink& sink) {
            // From where the client is; the last block may be cut by the announced end.
            const qint64 at = offset % qint64(block->size());
            const qint64 n = std::min<qint64>(length, qint64(block->size()) - at);
            return !stopping_ && sink.write(block->data() + at, size_t(n));
        };
        if (generated->announceLength && generated->totalBytes >= 0) {
            response.set_content_provider(size_t(generated->totalBytes), "audio/x-mpegurl",
                                          [more](size_t offset, size_t length, httplib::DataSink& sink) {
                                              return more(qint64(offset), qint64(length), sink);
                                          });
        } else {
            const qint64 total = generated->totalBytes;
            response.set_chunked_content_provider(
                "audio/x-mpegurl", [more, total](size_t offset, httplib::DataSink& sink) {
                    if (total >= 0 && qint64(offset) >= total) {
                        sink.done();
                        return true;
                    }
                    // Without a total, 2^40 stands in for "endless"; each chunk is capped at 64 KB
                    // either way. With a total, the chunk stopping at it lets the next call reach
                    // done().
                    const qint64 left = total >= 0 ? total - qint64(offset) : qint64(1) << 40;
                    return more(qint64(offset), std::min<qint64>(left, 1 << 16), sink);
                });
        }
        return;
    }
    switch (how.first) {
    case Misbehaviour::none:
        break;
    case Misbehaviour::status:
        // The body is always "{}", whatever status was set.
        response.status = how.second;
        response.set_content("{}", "application/json");
        return;
    case Misbehaviour::slow: {
        // Sleeps in small steps so that the destructor need not wait for the whole delay.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(slowMs_.load());
        // Falls through afterwards and sends the normal body, so the client sees a delay, not an
        // error.
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        break;
    }
    case Misbehaviour::html:
        response.set_content("<!DOCTYPE html><html><body><h1>Welcome</h1></body></html>", "text/html");
        return;
    case Misbehaviour::wrongTypes:
        // Replaces the body but still falls through, so the wrong-shaped JSON goes out with status
        // 200.
        body = action.isEmpty() ? QByteArrayLiteral(R"J({"user_info":[1,2,3]})J")
                                : QByteArrayLiteral(R"J({"0":{"stream_id":1,"name":"x"}})J");
        break;
    case Misbehaviour::hangUp:
        // Announces a long body, sends a little of it and gives up: the connection closes mid-answer.
        response.set_content_provider(100000, "application/json",
                                      [](size_t, size_t, httplib::DataSink& sink) {
                                          // The 13 bytes are sent, then returning false aborts the
                                          // answer well short of the announced 100000.
                                          sink.write("[{\"stream_id\":", 13);
                                          return false;
                                      });
        return;
    }
    // Lists go out as they are, like a provider's static files; the library would gzip a JSON type,
    // which takes seconds for a large catalog's answer.
    const bool large = body.size() > 64 * 1024;
    // A configured file always goes out as a playlist type. Otherwise only bodies over 64 KB drop
    // the JSON type.
    response.set_content(body.toStdString(), file    ? "audio/x-mpegurl"
                                             : large ? "application/octet-stream"
                                                     : "application/json");
}

QByteArray LocalProvider::defaultBody(const QString& action, const QString& username,
                                      const QString& password) const {
    // The account check answers refused or active according to the stored pair. Any action not
    // listed below gets an empty JSON array.
    if (action.isEmpty()) {
        if (username != username_ || password != password_)
            return QByteArrayLiteral(R"J({"user_info":{"auth":0}})J");
        return QByteArrayLiteral(R"J({"user_info":{"auth":1,"status":"Active","exp_date":"2088288000",
            "max_connections":"2"},"server_info":{"url":"127.0.0.1"}})J");
    }
    if (action == u"get_live_categories")
        return liveCategories();
    if (action == u"get_live_streams")
        return liveStreams();
    if (action == u"get_vod_categories")
        return vodCategories();
    if (action == u"get_vod_streams")
        return vodStreams();
    if (action == u"get_series_categories")
        return seriesCategories();
    if (action == u"get_series")
        return series();
    return QByteArrayLiteral("[]");
}

// The two categories carry their id once as a string and once as a number.
QByteArray LocalProvider::liveCategories() {
    return QByteArrayLiteral(R"J([{"category_id":"1","category_name":"News"},
        {"category_id":2,"category_name":"Sport"}])J");
}

// Mixes a numeric and a string stream_id, and ends with an entry that has no id, so importers meet
// both shapes and a record to skip.
QByteArray LocalProvider::liveStreams() {
    return QByteArrayLiteral(R"J([
        {"num":1,"name":"News One","stream_id":101,"stream_icon":"http://img/1.png","epg_channel_id":"news1",
         "added":"1700000000","category_id":"1"},
        {"num":2,"name":"Sport Two","stream_id":"102","category_id":"2"},
        {"name":"No id"}])J");
}

QByteArray LocalProvider::vodCategories() {
    return QByteArrayLiteral(R"J([{"category_id":"10","category_name":"Action"}])J");
}

// Only the first film names a container_extension.
QByteArray LocalProvider::vodStreams() {
    return QByteArrayLiteral(R"J([
        {"name":"Film (2020)","stream_id":201,"container_extension":"mkv","category_id":"10","rating":"7.5"},
        {"name":"Other Film","stream_id":202,"category_id":"10"}])J");
}

QByteArray LocalProvider::seriesCategories() {
    return QByteArrayLiteral(R"J([{"category_id":"20","category_name":"Drama"}])J");
}

QByteArray LocalProvider::series() {
    return QByteArrayLiteral(
        R"J([{"name":"Show","series_id":301,"cover":"http://img/s.png","category_id":"20"}])J");
}

} // namespace koru42::test
