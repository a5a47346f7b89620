#pragma once

#include <QStringList>

namespace koru42::host {

// What the host prepares on the operating system before the application object exists (console and
// COM on Windows) and after it (the title bar that follows the system's app mode).
void prepareProcess();
void afterApplicationCreated();

// The arguments after the program's path, as the user gave them.
QStringList applicationArguments();

} // namespace koru42::host
