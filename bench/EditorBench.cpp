/*
 * Times an M3U import through the playlist editor in a real window. A ListServer serves a
 * generated list over local HTTP on its own thread. The app services start on a new SQLite file in
 * a temporary directory, and the shell is switched to settings to reach the settings screen. Each
 * run opens the editor, fills in kind, name and address, saves, and waits for the page to close
 * while a StallMeter watches the UI thread. Status messages are stamped with times, so the message
 * shown when the worst stall ended can be reported.
 */
#include "BenchSupport.h"
#include "StallMeter.h"
#include "Subcommands.h"
#include "SyncWait.h"
#include "generator/CatalogGenerator.h"

#include "AppServices.h"
#include "ImageCache.h"
#include "Localization.h"
#include "PlaylistEditorModel.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <httplib.h>

#include <cstdio>
#include <thread>

using namespace koru42;
using namespace koru42::bench;

namespace {

// A generated M3U list on 127.0.0.1 (a free port), sent as opaque bytes from a copy kept in memory.
class ListServer {
public:
    // The list is copied once into body_, and each GET to /get.php streams the requested offset
    // and length slice of it. body_ is declared before server_, so it is destroyed after the
    // server.
    explicit ListServer(QByteArray list) : body_(list.toStdString()) {
        server_.Get("/get.php", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(body_.size(), "audio/x-mpegurl",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         return sink.write(body_.data() + offset, length);
                                     });
        });
        // Binds to a port the system picks on the loopback address only, and link() reads that
        // port back.
        port_ = server_.bind_to_any_port("127.0.0.1");
        // The socket listens from bind on: requests made before the loop starts wait in the backlog.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    // stop makes listen_after_bind return on the server thread, and join waits for it before any
    // member is destroyed.
    ~ListServer() {
        server_.stop();
        thread_.join();
    }
    QString link() const { return QStringLiteral("http://127.0.0.1:%1/get.php").arg(port_); }

private:
    std::string body_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace

// Options come first: --size goes through CatalogGenerator::parseSize, so it accepts the same
// forms as the generate bench, and --runs must be positive.
int runEditor(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Imports a generated M3U list through the playlist editor in a real 1280x720 window (needs a "
        "display, e.g. xvfb-run), from \"Speichern und laden\" until the page has closed, and reports the "
        "longest time the UI thread did not serve its event loop meanwhile, with the progress text shown "
        "when that stall ended."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("size"),
                      QStringLiteral("Entries of the list: 10k, 100k, 300k or a count."), QStringLiteral("N"),
                      QStringLiteral("300k")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("Imports: the first new, the others again into it."),
                      QStringLiteral("N"), QStringLiteral("2")});
    if (auto exit = parseArguments(parser, args))
        return *exit;
    const auto size = CatalogGenerator::parseSize(parser.value(QStringLiteral("size")));
    if (!size)
        return usageError(parser, QStringLiteral("--size takes 10k, 100k, 300k or a count"));
    const int runs = positiveOption(parser, QStringLiteral("runs"));
    if (runs < 1)
        return usageError(parser, QStringLiteral("--runs takes a positive number"));

    GeneratorOptions options;
    options.entries = *size;
    // The list is generated once, before the app starts, and every run downloads the same bytes.
    const ListServer server(CatalogGenerator(options).m3u());

    QTemporaryDir dir;
    const EngineOptions quiet{{"vo", "null"}, {"ao", "null"}};
    // The store and the image cache below both sit in dir, so each bench run starts empty and
    // leaves nothing behind.
    std::unique_ptr<AppServices> services(
        sync::await(AppServices::start(dir.filePath(QStringLiteral("katalog.sqlite")), quiet)));
    ServiceScope::setInstance(services.get());
    int status = 0;
    {
        // The engine lives in this inner block, so it is destroyed before the service instance is
        // cleared and services is released.
        QQmlApplicationEngine engine;
        registerTranslationEngine(&engine);
        installImageCache(&engine, dir.filePath(QStringLiteral("images")));
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
        auto* window = engine.rootObjects().isEmpty()
                           ? nullptr
                           : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        QObject* shell = window ? window->findChild<QObject*>(QStringLiteral("shell")) : nullptr;
        if (!shell) {
            std::fprintf(stderr, "koru42-bench editor: the window did not come up\n");
            return 1;
        }
        window->resize(1280, 720);
        QMetaObject::invokeMethod(shell, "select", Q_ARG(QVariant, QStringLiteral("settings")));
        QQuickItem* view = nullptr;
        // Polls up to 10 s for the settings screen that the select call brings up.
        spinUntil(
            [&] {
                view = window->findChild<QQuickItem*>(QStringLiteral("screen-settings"));
                return view != nullptr;
            },
            10000);
        if (!view) {
            std::fprintf(stderr, "koru42-bench editor: no settings screen\n");
            return 1;
        }
        StallMeter stalls;
        // The loop stops after the first failed run, leaving status at 1.
        for (int run = 0; run < runs && status == 0; ++run) {
            QVariantMap row;
            // Later runs pass the first listed playlist's row, so the editor imports again into
            // it. The first run, or any run with no playlist listed, passes an empty map.
            if (run > 0) {
                QObject* model = view->property("settingsModel").value<QObject*>();
                const QVariantList listed = model->property("playlists").toList();
                if (!listed.isEmpty())
                    QMetaObject::invokeMethod(model, "playlistRow", Q_RETURN_ARG(QVariantMap, row),
                                              Q_ARG(qint64, listed.first().toMap().value("id").toLongLong()));
            }
            QVariant made;
            // openEditor hands back the page it opened as a QVariant, and the editor model is read
            // from that page's editor property.
            QMetaObject::invokeMethod(view, "openEditor", Q_RETURN_ARG(QVariant, made), Q_ARG(QVariant, row));
            auto* page = made.value<QQuickItem*>();
            auto* editor = page ? page->property("editor").value<PlaylistEditorModel*>() : nullptr;
            if (!editor) {
                std::fprintf(stderr, "koru42-bench editor: the editor did not open\n");
                return 1;
            }
            // Runs the event loop for 300 ms, since the predicate never holds.
            spinUntil([] { return false; }, 300); // the page settles
            editor->chooseKind(QStringLiteral("m3u"));
            editor->setName(QStringLiteral("Bench"));
            editor->setUrl(server.link());
            // The QPointer becomes null if the page is deleted, so the wait below ends on deletion
            // as well as on hiding.
            QPointer<QQuickItem> open(page);
            QList<std::pair<double, QString>> texts;
            QElapsedTimer clock;
            // Each status change is stored with the milliseconds since clock started and the
            // message shown at that moment.
            QObject::connect(editor, &PlaylistEditorModel::statusChanged, editor, [&] {
                texts.append({elapsedMs(clock), editor->message()});
            });
            clock.start();
            stalls.start();
            editor->save();
            // Allows up to 600 s for the import; closed is false on a time-out.
            const bool closed = spinUntil([&] { return open.isNull() || !open->isVisible(); }, 600000);
            const double totalMs = elapsedMs(clock);
            const double stall = stalls.stopMs();
            QString during;
            // texts is in time order, so the last message at or before the worst stall's end is
            // the one on screen when it ended. For example, with messages at 120 ms and 900 ms and
            // a stall ending at 850 ms, the result is the first message. during stays empty when
            // no message came that early.
            for (const auto& [at, text] : std::as_const(texts)) {
                if (at <= stalls.worstEndMs())
                    during = text;
            }
            if (!closed) {
                std::fprintf(stderr, "koru42-bench editor: the import did not finish: %s\n",
                             qPrintable(editor->message()));
                status = 1;
                break;
            }
            printJsonLine({{QStringLiteral("bench"), QStringLiteral("editor")},
                           {QStringLiteral("op"), QStringLiteral("m3u_import")},
                           {QStringLiteral("entries"), *size},
                           {QStringLiteral("reimport"), run > 0},
                           {QStringLiteral("total_ms"), roundedMs(totalMs)},
                           {QStringLiteral("longest_ui_stall_ms"), roundedMs(stall)},
                           {QStringLiteral("stall_waiting_for_cpu_ms"), roundedMs(stalls.worstRunQueueMs())},
                           {QStringLiteral("stall_ended_at_ms"), roundedMs(stalls.worstEndMs())},
                           {QStringLiteral("stall_during"), during},
                           {QStringLiteral("peak_rss_kb"), peakRssKb()}});
            // A 500 ms gap lets the closed page and the import settle before the next run.
            spinUntil([] { return false; }, 500);
        }
        // The QML component cache is cleared while the engine still exists.
        engine.clearComponentCache();
    }
    ServiceScope::setInstance(nullptr);
    return status;
}
