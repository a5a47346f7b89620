#include "Entry.h"

#include "AppServices.h"
#include "Fonts.h"
#include "ImageCache.h"
#include "Localization.h"
#include "QmlModules.h"
#include "SessionEnd.h"
#include "Store.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDebug>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <exception>

namespace koru42 {

namespace {

Q_LOGGING_CATEGORY(lcApp, "koru42.app")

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
    qCCritical(lcApp).noquote() << "KORU42 kann nicht starten:" << message;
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

QCoro::Task<void> appMain(ServicesSlot running) {
    // The media library and the window manager need nothing before the store on this platform.
    AppServices* services = nullptr;
    try {
        const QString path = Store::defaultPath();
        auto starting = AppServices::start(path, {}, PortalEndpoint::built());
        services = co_await starting;
        const QString languageKey = QStringLiteral("language");
        auto readLanguage = services->store()->readSetting(languageKey);
        const auto language = co_await readLanguage;
        applyLanguage(appLanguageFromCode(language));
    } catch (const std::exception& error) {
        showStartupError(QString::fromUtf8(error.what()));
        co_return;
    }
    *running = services;
    showMainWindow(services);
}

} // namespace

void showMainWindow(AppServices* services) {
    ServiceScope::setInstance(services);
    auto* engine = createEngine();
    closeOnQuit(services, engine);
    engine->load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
    if (engine->rootObjects().isEmpty()) {
        qCCritical(lcApp) << "KORU42: the interface could not be loaded";
        QCoreApplication::exit(1);
    }
}

ServicesSlot quitWithTheSystem() {
    // Ended by the system (logout, kill, a service manager): the same quit as the power button, so the
    // position of a playing film is saved. Before the services exist there is nothing to save.
    auto running = std::make_shared<QPointer<AppServices>>();
    quitOnSessionEnd([running] {
        if (AppServices* services = running->data())
            services->quit();
        else
            QCoreApplication::exit(0);
    });
    return running;
}

void closeOnQuit(AppServices* services, QObject* engine) {
    // Torn down while the event loops still run: the store finishes its queued writes on its own
    // thread, which no longer gets events once the application object is being destroyed.
    auto* application = QCoreApplication::instance();
    // Once: at the end of a Windows session Qt may emit aboutToQuit a second time.
    QObject::connect(
        application, &QCoreApplication::aboutToQuit, application,
        [engine, services] {
            delete engine;
            ServiceScope::setInstance(nullptr);
            delete services;
        },
        Qt::SingleShotConnection);
}

void startApplication(const QStringList& arguments) {
    Q_UNUSED(arguments);
    useQmlModules();
    loadBundledFonts();
    appMain(quitWithTheSystem());
}

} // namespace koru42
