/*
 * Starts the real application services on a fresh store file in a temporary directory, loads the
 * shell's main QML and checks the window it creates. The first test checks the window's title,
 * size, position, colour and visibility. The second test checks that Escape and the Back key both
 * reach the services' back handler, while other keys do not. Each test builds its own AppRoot, and
 * its destructor undoes the service registration.
 */
#include "StoreFixture.h"

#include "AppServices.h"
#include "Localization.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

using namespace koru42;
using namespace koru42::test;

namespace {

// The real application frame over a real store, in a window on the offscreen platform.
struct AppRoot {
    // Members are destroyed in reverse order after the destructor body: the engine first, then the
    // services, then the directory holding the store file.
    TempDir dir;
    std::unique_ptr<AppServices> services;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;

    AppRoot() {
        services.reset(await(AppServices::start(dir.file(QStringLiteral("katalog.sqlite")))));
        // Registered before the QML is loaded, and cleared again in the destructor.
        ServiceScope::setInstance(services.get());
        registerTranslationEngine(&engine);
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.load(QUrl(QStringLiteral("qrc:/Koru42/Shell/Main.qml")));
        // If the load fails there is no root object, so window stays null; each test asserts on it
        // first.
        if (!engine.rootObjects().isEmpty())
            window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    }
    ~AppRoot() {
        engine.clearComponentCache();
        ServiceScope::setInstance(nullptr);
    }
};

} // namespace

TEST(AppRoot, OpensTheDarkWindowWithTitleSizeAndPosition) {
    AppRoot app;
    ASSERT_NE(app.window, nullptr);
    EXPECT_EQ(app.window->title(), QStringLiteral("KORU42"));
    EXPECT_EQ(app.window->size(), QSize(1280, 720));
    EXPECT_EQ(app.window->position(), QPoint(10, 10));
    EXPECT_EQ(app.window->color(), QColor(QStringLiteral("#0A0C10")));
    EXPECT_TRUE(app.window->isVisible());
}

TEST(AppRoot, EscapeAndBrowserBackAreTheBackIntent) {
    AppRoot app;
    ASSERT_NE(app.window, nullptr);
    // Key clicks reach the shell only once the window is exposed and active.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window));
    app.window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.window));

    QObject screen;
    int backs = 0;
    app.services->back()->add(&screen, [&] {
        ++backs;
        return true;
    });
    QTest::keyClick(app.window, Qt::Key_Escape);
    EXPECT_EQ(backs, 1);
    QTest::keyClick(app.window, Qt::Key_Back);
    EXPECT_EQ(backs, 2);
    QTest::keyClick(app.window, Qt::Key_A); // other keys are not back
    EXPECT_EQ(backs, 2);
    app.services->back()->remove(&screen);
}
