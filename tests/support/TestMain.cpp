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
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
