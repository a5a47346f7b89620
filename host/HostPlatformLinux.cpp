#ifndef _WIN32

#include "HostPlatform.h"

#include <QCoreApplication>

namespace koru42::host {

// Linux needs no console attachment or COM; the window manager draws the title bar.
void prepareProcess() {}
void afterApplicationCreated() {}

QStringList applicationArguments() {
    return QCoreApplication::arguments().mid(1);
}

} // namespace koru42::host

#endif
