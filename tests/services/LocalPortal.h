#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace koru42::test {

// A portal on 127.0.0.1 (a free port), served from its own thread for the lifetime of the object. It keeps
// a device record, a list of playlists and an update offer, answers the actions hello, playlists,
// playlist_save, playlist_delete and update from that state unless told to misbehave, serves files for
// installer downloads, and records every request it receives.
// Like the real portal it checks the device on every action but update: mac and secret must be present
// (else 400), hello registers them, and any other action from a mac that never said hello, or with
// another secret than its hello, is refused (403). A refused request changes nothing.
class LocalPortal {
public:
    struct Request {
        QString action;
        QString contentType;
        QByteArray body;
        QJsonObject json;       // the body as an object (empty when it was none)
        QStringList fieldOrder; // the body's top-level keys in the order they were sent
        QString refusal;        // why the portal refused it; empty when it was accepted
    };

    // How the answers of one action (or of all) go wrong.
    enum class Misbehaviour {
        none,
        status,      // the normal body with the status set by answerStatus
        slow,        // the normal answer, late (longer than any shortened time-out)
        invalidUtf8, // JSON whose text is not valid UTF-8
        invalidJson, // a body cut off in the middle
        notAnObject, // valid JSON that is an array
        wrongTypes,  // an object whose members have the wrong types
        drop,        // the action is carried out, then the connection closed without an answer
    };

    LocalPortal();
    ~LocalPortal();
    LocalPortal(const LocalPortal&) = delete;
    LocalPortal& operator=(const LocalPortal&) = delete;

    // "http://127.0.0.1:<port>/"
    QString base() const;

    // The device record hello answers with; nothing answers without one.
    void setDevice(std::optional<QJsonObject> device);
    // Adds a playlist as the portal user would; returns its id.
    qint64 addPlaylist(QJsonObject playlist);
    void changePlaylist(qint64 id, const QJsonObject& changes);
    void removePlaylist(qint64 id);
    QMap<qint64, QJsonObject> playlists() const;
    // The "update" member of the update answer (null: no offer).
    void setUpdate(const QJsonValue& update);

    void misbehave(Misbehaviour how, const QString& action = QString());
    void answerStatus(int status, const QString& action = QString());
    void behave();

    // A file for GET downloads at `path`, with or without a Content-Length header; without one it can be
    // sent in pieces of 4 KiB with a pause before each.
    void setFile(const QString& path, const QByteArray& body, bool announceLength = true, int pauseMs = 0);

    // Requests received, all or those of one action.
    QList<Request> requests(const QString& action = QString()) const;

private:
    void handlePost(const httplib::Request& request, httplib::Response& response);
    void handleGet(const httplib::Request& request, httplib::Response& response);
    QByteArray answer(const QString& action, const QJsonObject& body);
    QString refusal(const QString& action, const QJsonObject& body);
    static QByteArray wrongTypes(const QString& action);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> stopping_{false};

    mutable std::mutex mutex_;
    QList<Request> requests_;
    std::optional<QJsonObject> device_;
    QMap<QString, QString> secrets_; // of every mac that said hello
    QMap<qint64, QJsonObject> playlists_;
    qint64 nextId_ = 100;
    QJsonValue update_ = QJsonValue::Null;
    QMap<QString, std::pair<Misbehaviour, int>> misbehaviours_;
    struct File {
        QByteArray body;
        bool announceLength;
        int pauseMs;
    };
    QMap<QString, File> files_;
};

} // namespace koru42::test
