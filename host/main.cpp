#include "Entry.h"
#include "HostPlatform.h"
#include "MemoryAdvice.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <clocale>

int main(int argc, char** argv) {
    koru42::prepareLargePageHeap();
    koru42::host::prepareProcess();
    // Video is drawn with OpenGL inside the scene; this must be decided before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("koru42"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("KORU42"));
    QGuiApplication::setApplicationVersion(QStringLiteral(KORU42_VERSION));
    // The media library parses numbers with the C locale.
    std::setlocale(LC_NUMERIC, "C");
    koru42::host::afterApplicationCreated();

    koru42::startApplication(koru42::host::applicationArguments());
    return app.exec();
}
