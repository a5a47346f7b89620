#ifdef _WIN32

#include "HostPlatform.h"

#include "WinConsole.h"
#include "WinText.h"
#include "WinWindow.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QWindow>

#include <windows.h>

#include <string>

// Ask switchable-graphics drivers for the high-performance GPU.
extern "C" {
__declspec(dllexport) DWORD NvOptimusEnablement = 0x00000001;
__declspec(dllexport) int AmdPowerXpressRequestHighPerformance = 1;
}

namespace koru42::host {

namespace {

void applyTitleBarTheme(QWindow* window) {
    if (window->isTopLevel() && window->handle())
        win32::applyTitleBarTheme(reinterpret_cast<void*>(window->winId()));
}

// Gives each top-level window the title bar of the app mode as soon as its native window exists.
class NewWindowTheme final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceCreated) {
            if (auto* window = qobject_cast<QWindow*>(object))
                applyTitleBarTheme(window);
        }
        return false;
    }
};

// Switching between light and dark app mode switches the title bars of the running program.
class ThemeChangeFilter final : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "windows_generic_MSG")
            return false;
        const MSG* msg = static_cast<const MSG*>(message);
        if (win32::isThemeChange(msg->message, msg->wParam, msg->lParam)) {
            for (QWindow* window : QGuiApplication::topLevelWindows())
                applyTitleBarTheme(window);
        }
        return false;
    }
};

} // namespace

void prepareProcess() {
    // Diagnostic output reaches the command prompt the program was started from, if any.
    win32::attachConsole();
    // The UI thread is a single-threaded apartment for the shell and media components; released after
    // the application object is gone, when static objects are destroyed.
    static win32::ComApartment apartment;
}

void afterApplicationCreated() {
    auto* application = QGuiApplication::instance();
    application->installEventFilter(new NewWindowTheme(application));
    application->installNativeEventFilter(new ThemeChangeFilter);
}

QStringList applicationArguments() {
    QStringList arguments;
    for (const std::string& argument : win32::processArguments())
        arguments << QString::fromStdString(argument);
    return arguments;
}

} // namespace koru42::host

#endif
