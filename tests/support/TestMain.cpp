#include "PortalHttp.h"
#include "QmlModules.h"

#include <QGuiApplication>
#include <clocale>
#include <gtest/gtest.h>

// Every test binary owns a GUI application so coroutines, queued calls and QML engines work the same
// way as in the program.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    koru42::useQmlModules();
    // Nothing here talks to the real portal: screens that start it get a closed local port, and
    // the portal tests point it at their own server.
    koru42::setPortalBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:1/")));
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
