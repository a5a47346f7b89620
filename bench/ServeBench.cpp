#include "BenchSupport.h"
#include "Subcommands.h"

#include <QCommandLineParser>
#include <QCryptographicHash>
#include <QFile>
#include <QHash>

#include <httplib.h>

#include <cstdio>

using namespace koru42::bench;

namespace {

// The file a generated catalog keeps for each player-API action (none: the account check).
const QHash<QString, QString>& actionFiles() {
    static const QHash<QString, QString> files{
        {QString(), QStringLiteral("account.json")},
        {QStringLiteral("get_live_categories"), QStringLiteral("live_categories.json")},
        {QStringLiteral("get_live_streams"), QStringLiteral("live_streams.json")},
        {QStringLiteral("get_vod_categories"), QStringLiteral("vod_categories.json")},
        {QStringLiteral("get_vod_streams"), QStringLiteral("vod_streams.json")},
        {QStringLiteral("get_series_categories"), QStringLiteral("series_categories.json")},
        {QStringLiteral("get_series"), QStringLiteral("series.json")},
    };
    return files;
}

} // namespace

int runServe(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves a generated catalog on 127.0.0.1 as a provider would: the M3U list at "
                       "/get.php and the player API at /player_api.php. Runs until stopped."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("dir"), QStringLiteral("Directory written by `generate`."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("Port (default 8765)."), QStringLiteral("N"),
                      QStringLiteral("8765")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const QString dir = parser.value(QStringLiteral("dir"));
    bool ok = false;
    const int port = parser.value(QStringLiteral("port")).toInt(&ok);
    if (dir.isEmpty() || !ok)
        return usageError(parser, QStringLiteral("--dir and a numeric --port are required"));

    // Answers are read once; the server then only copies bytes, as a provider's cache would.
    QHash<QString, std::string> bodies;
    const auto load = [&](const QString& name) -> const std::string* {
        auto it = bodies.find(name);
        if (it == bodies.end()) {
            QFile file(dir + u'/' + name);
            if (!file.open(QIODevice::ReadOnly))
                return nullptr;
            it = bodies.insert(name, file.readAll().toStdString());
        }
        return &*it;
    };
    for (const QString& name : actionFiles())
        load(name);
    load(QStringLiteral("catalog.m3u"));

    httplib::Server server;
    const auto send = [&](httplib::Response& res, const QString& name, const char* type) {
        if (const std::string* body = load(name)) {
            // Sent straight from the loaded copy: a provider is another machine, so its side should
            // cost this one as little as possible (set_content would copy the body per request).
            res.set_content_provider(body->size(), type,
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body->data() + offset, length);
                                     });
        } else
            res.status = 404;
    };
    // The list with a validator, as list hosts answer: 304 to a request that names it. A directory
    // without a list (a guide's) has none.
    const std::string* list = load(QStringLiteral("catalog.m3u"));
    const std::string listTag =
        list ? '"' +
                   QCryptographicHash::hash(QByteArray::fromStdString(*list), QCryptographicHash::Sha1)
                       .toHex()
                       .toStdString() +
                   '"'
             : std::string();
    server.Get("/get.php", [&](const httplib::Request& req, httplib::Response& res) {
        if (!list) {
            res.status = 404;
            return;
        }
        res.set_header("ETag", listTag);
        if (req.get_header_value("If-None-Match") == listTag) {
            res.status = 304;
            return;
        }
        send(res, QStringLiteral("catalog.m3u"), "audio/x-mpegurl");
    });
    server.Get("/player_api.php", [&](const httplib::Request& req, httplib::Response& res) {
        const QString action = QString::fromStdString(req.get_param_value("action"));
        const auto it = actionFiles().constFind(action);
        if (it == actionFiles().constEnd()) {
            res.status = 404;
            return;
        }
        // Sent as opaque bytes: the library would otherwise gzip each large answer on the fly, far
        // slower than any real provider's pre-compressed cache, and the benchmark would time that.
        send(res, *it, "application/octet-stream");
    });
    // A programme guide beside the catalog (generate-guide's files), for guide-import.
    server.Get(R"(/(guide\.xml(\.gz)?))", [&](const httplib::Request& req, httplib::Response& res) {
        send(res, QString::fromStdString(req.matches[1]), "application/octet-stream");
    });
    std::printf("{\"serving\":\"http://127.0.0.1:%d\"}\n", port);
    std::fflush(stdout);
    return server.listen("127.0.0.1", port) ? 0 : 1;
}
