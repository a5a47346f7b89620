#include "LocalPortal.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace koru42::test {

namespace {

QByteArray json(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Collects every quoted run of letters and underscores followed directly by a colon, in order of
// appearance. Keys of nested objects are collected too, while keys holding digits or other
// characters are not matched.
QStringList topLevelKeys(const QByteArray& body) {
    // Good enough for request bodies whose values hold no `"name":` text of their own.
    static const QRegularExpression key(QStringLiteral(R"re("([A-Za-z_]+)":)re"));
    QStringList keys;
    auto it = key.globalMatch(QString::fromUtf8(body));
    while (it.hasNext())
        keys << it.next().captured(1);
    return keys;
}

// Closes the server's side of the connection a request came in on, before any answer: the client sees the
// connection end while it waits, as when a portal or a proxy on the way drops it.
void dropConnection(const httplib::Request& request) {
    // Finds the socket of this request among the process's open descriptors under /proc, matching
    // it by the request's local and remote ports.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        // Entries are named by descriptor number. The directory's own descriptor and any
        // non-socket fail getsockname below and are skipped.
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Only IPv4 sockets with a peer qualify; the listening socket has no peer, so getpeername
        // fails and it is skipped.
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            local.sin_family != AF_INET)
            continue;
        // Every accepted connection shares the server's local port, so the client's port is what
        // picks out this one.
        if (ntohs(local.sin_port) == request.local_port && ntohs(peer.sin_port) == request.remote_port) {
            ::shutdown(fd, SHUT_RDWR);
            return;
        }
    }
}

} // namespace

LocalPortal::LocalPortal() : server_(std::make_unique<httplib::Server>()) {
    // Until setDevice replaces it, hello answers with this record.
    device_ = QJsonObject{{"device_key", "K7-2Q9X"}};
    // One request per connection: a kept-alive idle connection would hold up stop() for seconds.
    server_->set_keep_alive_max_count(1);
    server_->Post("/api.php", [this](const httplib::Request& request, httplib::Response& response) {
        handlePost(request, response);
    });
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handleGet(request, response);
    });
    // The server listens on loopback only, and httplib returns a negative value when it cannot
    // bind any port.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("local portal: no free port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop() that comes before the loop runs would be missed and the destructor would wait forever.
    while (!server_->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalPortal::~LocalPortal() {
    // Set before stop() so that a slow answer or a chunk pause still sleeping in a handler gives
    // up within one sleep step. Otherwise it would hold up the join for up to 3 s or for the
    // file's pause.
    stopping_ = true;
    server_->stop();
    thread_.join();
}

QString LocalPortal::base() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(port_);
}

void LocalPortal::setDevice(std::optional<QJsonObject> device) {
    std::lock_guard lock(mutex_);
    device_ = std::move(device);
}

qint64 LocalPortal::addPlaylist(QJsonObject playlist) {
    std::lock_guard lock(mutex_);
    // Draws from the same counter as playlist_save, which starts at 100: the first added playlist
    // gets 100, and a save of a new one after it gets 101.
    const qint64 id = nextId_++;
    // The id is also written into the object, so the playlists answer carries it.
    playlist.insert(QStringLiteral("id"), id);
    playlists_.insert(id, playlist);
    return id;
}

void LocalPortal::changePlaylist(qint64 id, const QJsonObject& changes) {
    std::lock_guard lock(mutex_);
    QJsonObject& playlist = playlists_[id];
    for (auto it = changes.begin(); it != changes.end(); ++it)
        playlist.insert(it.key(), it.value());
}

void LocalPortal::removePlaylist(qint64 id) {
    std::lock_guard lock(mutex_);
    playlists_.remove(id);
}

QMap<qint64, QJsonObject> LocalPortal::playlists() const {
    std::lock_guard lock(mutex_);
    return playlists_;
}

void LocalPortal::setUpdate(const QJsonValue& update) {
    std::lock_guard lock(mutex_);
    update_ = update;
}

void LocalPortal::misbehave(Misbehaviour how, const QString& action) {
    std::lock_guard lock(mutex_);
    // misbehave(status) without answerStatus therefore answers 500; the other kinds ignore the
    // number. An empty action key stands for all actions.
    misbehaviours_[action] = {how, 500};
}

void LocalPortal::answerStatus(int status, const QString& action) {
    std::lock_guard lock(mutex_);
    misbehaviours_[action] = {Misbehaviour::status, status};
}

void LocalPortal::behave() {
    std::lock_guard lock(mutex_);
    misbehaviours_.clear();
}

void LocalPortal::setFile(const QString& path, const QByteArray& body, bool announceLength, int pauseMs) {
    std::lock_guard lock(mutex_);
    files_[path] = {body, announceLength, pauseMs};
}

QList<LocalPortal::Request> LocalPortal::requests(const QString& action) const {
    std::lock_guard lock(mutex_);
    // A null action, the default, returns every request; otherwise only requests whose action
    // parameter matches exactly.
    if (action.isNull())
        return requests_;
    QList<Request> matching;
    for (const Request& r : requests_) {
        if (r.action == action)
            matching << r;
    }
    return matching;
}

QString LocalPortal::refusal(const QString& action, const QJsonObject& body) {
    // Called with the lock held. The update question carries no device fields.
    if (action == u"update")
        return {};
    // toString() gives an empty string for a missing or non-string member, so those count as
    // missing too.
    const QString mac = body.value("mac").toString();
    const QString secret = body.value("secret").toString();
    if (mac.isEmpty() || secret.isEmpty())
        return QStringLiteral("missing mac or secret");
    // The secret is compared before the hello branch. So a second hello for a known mac with
    // another secret is refused as well, and it cannot replace the stored secret.
    const auto known = secrets_.constFind(mac);
    if (known != secrets_.constEnd() && *known != secret)
        return QStringLiteral("wrong secret");
    if (action == u"hello") {
        secrets_.insert(mac, secret);
        return {};
    }
    // Any other action needs an earlier hello from this mac. An unrecognised action that passes
    // here still reaches answer() and, without a misbehaviour, gets the unknown-action error.
    if (known == secrets_.constEnd())
        return QStringLiteral("unknown device");
    return {};
}

QByteArray LocalPortal::answer(const QString& action, const QJsonObject& body) {
    // Called with the lock held.
    if (action == u"hello")
        return device_ ? json({{"device", *device_}}) : json({{"device", QJsonValue::Null}});
    if (action == u"playlists") {
        QJsonArray list;
        for (const QJsonObject& p : std::as_const(playlists_))
            list.append(p);
        return json({{"playlists", list}});
    }
    if (action == u"playlist_save") {
        // A missing or non-numeric id gives -1. An id the portal does not hold, such as 7 when
        // only 100 exists, is replaced by the next counter value (101), so a save can create a
        // playlist but not choose its id.
        qint64 id = body.value("id").toInteger(-1);
        if (!playlists_.contains(id))
            id = nextId_++;
        QJsonObject saved{{"id", id}};
        // Only these six fields are kept, and the old record is replaced whole. A field missing
        // from the body is an undefined QJsonValue, which QJsonObject::insert treats as a removal,
        // so that field is left out.
        for (const char* field : {"name", "kind", "url", "username", "password", "epg_url"})
            saved.insert(QLatin1String(field), body.value(QLatin1String(field)));
        playlists_.insert(id, saved);
        return json({{"id", id}});
    }
    if (action == u"playlist_delete") {
        // Deleting an unknown or missing id (-1) removes nothing and still answers ok.
        playlists_.remove(body.value("id").toInteger(-1));
        return json({{"ok", true}});
    }
    if (action == u"update")
        return json({{"update", update_}});
    return json({{"error", "unknown action"}});
}

// Keeps the member names of the normal answers but changes their types: a number for device_key,
// an object keyed "0" instead of an array, a string id, and a string where playlist_delete answers
// true.
QByteArray LocalPortal::wrongTypes(const QString& action) {
    if (action == u"hello")
        return R"({"device":{"device_key":4711,"portal_url":"https://portal.example/device"}})";
    if (action == u"playlists")
        return R"({"playlists":{"0":{"id":1,"kind":"m3u","name":"X","url":"http://x/list.m3u"}}})";
    if (action == u"playlist_save")
        return R"({"id":"12"})";
    if (action == u"update")
        return R"({"update":{"version":"2.0","build":"15","url":"http://x/setup.exe"}})";
    return R"({"ok":"yes"})";
}

void LocalPortal::handlePost(const httplib::Request& request, httplib::Response& response) {
    Request seen;
    seen.action = QString::fromStdString(request.get_param_value("action"));
    seen.contentType = QString::fromStdString(request.get_header_value("Content-Type"));
    seen.body = QByteArray::fromStdString(request.body);
    // fromJson gives a null document for invalid text, and object() of a null or array document is
    // empty. So json is empty for any body that is not a JSON object.
    seen.json = QJsonDocument::fromJson(seen.body).object();
    seen.fieldOrder = topLevelKeys(seen.body);

    std::pair<Misbehaviour, int> how{Misbehaviour::none, 0};
    QByteArray body;
    {
        std::lock_guard lock(mutex_);
        // The check and the recording happen under the lock and before any misbehaviour. Refused
        // requests therefore show up in requests() with their reason and never reach answer().
        seen.refusal = refusal(seen.action, seen.json);
        requests_.append(seen);
        if (!seen.refusal.isEmpty()) {
            // The two "missing" reasons give 400; "wrong secret" and "unknown device" give 403.
            response.status = seen.refusal.startsWith(u"missing") ? 400 : 403;
            response.set_content(json({{"error", seen.refusal}}).toStdString(), "application/json");
            return;
        }
        // A rule for this exact action wins over the catch-all rule stored under the empty key;
        // with neither, how stays none.
        if (misbehaviours_.contains(seen.action))
            how = misbehaviours_.value(seen.action);
        else if (misbehaviours_.contains(QString()))
            how = misbehaviours_.value(QString());
        // A misbehaving portal changes nothing: it stores only what it answers normally.
        if (how.first == Misbehaviour::none || how.first == Misbehaviour::slow ||
            how.first == Misbehaviour::drop) {
            // slow and drop carry out the action for real, so their state changes stay even though
            // the client gets the answer late or never.
            body = answer(seen.action, seen.json);
        } else if (how.first == Misbehaviour::status) {
            // The body a working portal would send, with the error status, and the state left as it was.
            const auto playlists = playlists_;
            // The playlists and the counter are restored after the body is built. For example, a
            // playlist_save under status 500 returns an id without storing the playlist.
            const qint64 nextId = nextId_;
            body = answer(seen.action, seen.json);
            playlists_ = playlists;
            nextId_ = nextId;
        }
    }
    switch (how.first) {
    case Misbehaviour::none:
        break;
    case Misbehaviour::status:
        response.status = how.second;
        break;
    case Misbehaviour::slow: {
        // Sleeps in 20 ms steps for up to 3 s and checks stopping_ each time, so the destructor is
        // not held up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        break;
    }
    case Misbehaviour::invalidUtf8:
        // Unlike wrongTypes, this and the next two bodies ignore the action; the bytes 0xFF and
        // 0xFE never occur in valid UTF-8.
        body = "{\"device\":{\"device_key\":\"K\xff\xfe\"},\"playlists\":[],\"update\":null}";
        break;
    case Misbehaviour::invalidJson:
        body = R"({"device":{"device_key":"K1"},"playlists":[{"id":1,)";
        break;
    case Misbehaviour::notAnObject:
        body = R"([{"device":{"device_key":"K1"}}])";
        break;
    case Misbehaviour::wrongTypes:
        body = wrongTypes(seen.action);
        break;
    case Misbehaviour::drop:
        // No content is set for this reply, and the shutdown has already ended the connection.
        dropConnection(request);
        return;
    }
    // Reached for every case except drop, including status, whose code was set above.
    response.set_content(body.toStdString(), "application/json");
}

void LocalPortal::handleGet(const httplib::Request& request, httplib::Response& response) {
    std::optional<File> file;
    {
        std::lock_guard lock(mutex_);
        const QString path = QString::fromStdString(request.path);
        // The path is matched exactly, without the query string. The File is copied out so the
        // lock is not held while sending.
        if (files_.contains(path))
            file = files_.value(path);
    }
    if (!file) {
        response.status = 404;
        response.set_content("not here", "text/plain");
        return;
    }
    // set_content gives the whole body at once, with a Content-Length header.
    if (file->announceLength) {
        response.set_content(file->body.toStdString(), "application/octet-stream");
        return;
    }
    // Chunked transfer: the client learns the size only when the last chunk arrives.
    auto body = std::make_shared<QByteArray>(file->body);
    // The provider runs after this method returns, so it captures its own copy of the body through
    // a shared_ptr instead of referring to the map entry.
    const int pauseMs = file->pauseMs;
    response.set_chunked_content_provider(
        "application/octet-stream", [this, body, pauseMs](size_t offset, httplib::DataSink& sink) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(pauseMs);
            while (!stopping_ && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // offset counts the bytes already written. For example, a 10000-byte file goes out as
            // 4096, 4096 and 1808 bytes at offsets 0, 4096 and 8192, each after the pause.
            const size_t left = size_t(body->size()) - offset;
            const size_t n = std::min<size_t>(left, 4096);
            if (n > 0)
                sink.write(body->constData() + offset, n);
            // An empty body writes nothing and finishes on the first call, since 0 + 0 >= 0.
            if (offset + n >= size_t(body->size()))
                sink.done();
            return true;
        });
}

} // namespace koru42::test
