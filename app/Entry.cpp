#include "Entry.h"

#include "AppServices.h"
#include "AppDatabase.h"
#include "Localization.h"
#include "Fonts.h"
#include "ImageCache.h"
#include "QmlModules.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <exception>

namespace koru42 {

namespace {

QQmlApplicationEngine* createEngine() {
    // Lives until the application quits, like the services it shows.
    auto* engine = new QQmlApplicationEngine(QCoreApplication::instance());
    // The QML modules live at qrc:/Koru42/<Name>/ and import each other by URI.
    engine->addImportPath(QStringLiteral("qrc:/"));
    registerTranslationEngine(engine);
    installImageCache(engine, defaultImageCacheDirectory());
    return engine;
}

void showStartupError(const QString& message) {
    qCritical().noquote() << "KORU42 kann nicht starten:" << message;
    auto* engine = createEngine();
    engine->setInitialProperties({{QStringLiteral("message"), message}});
    engine->load(QUrl(QStringLiteral("qrc:/Koru42/Shell/StartupError.qml")));
    if (engine->rootObjects().isEmpty()) {
        QCoreApplication::exit(1);
        return;
    }
    // Closing the notice ends the program with the failure code.
    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
    QObject::connect(window, &QQuickWindow::visibleChanged, window, [window] {
        if (!window->isVisible())
            QCoreApplication::exit(1);
    });
}

QCoro::Task<void> appMain() {
    // The media library and the window manager need nothing before the store on this platform.
    AppServices* services = nullptr;
    try {
        const QString path = AppDatabase::defaultPath();
        auto starting = AppServices::start(path);
        services = co_await starting;
        const QString languageKey = QStringLiteral("language");
        auto readLanguage = services->database()->readSetting(languageKey);
        const auto language = co_await readLanguage;
        applyLanguage(appLanguageFromCode(language));
    } catch (const std::exception& error) {
        showStartupError(QString::fromUtf8(error.what()));
        co_return;
    }
    ServiceScope::setInstance(services);

    auto* engine = createEngine();
    // Torn down while the event loops still run: the store finishes its queued writes on its own
    // thread, which no longer gets events once the application object is being destroyed.
    auto* application = QCoreApplication::instance();
    QObject::connect(application, &QCoreApplication::aboutToQuit, application, [engine, services] {
        delete engine;
        ServiceScope::setInstance(nullptr);
        delete services;
    });
    engine->load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
    if (engine->rootObjects().isEmpty()) {
        qCritical() << "KORU42: the interface could not be loaded";
        QCoreApplication::exit(1);
    }
}

} // namespace

void startApplication(const QStringList& arguments) {
    Q_UNUSED(arguments);
    useQmlModules();
    loadBundledFonts();
    appMain();
}

} // namespace koru42
