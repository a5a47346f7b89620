#pragma once

#include <QStringList>

namespace koru42 {

// The application module's one entry. The host creates the GUI application, calls this and runs the
// event loop; start-up continues asynchronously and ends the loop with exit code 1 if it fails.
// The arguments are passed on as given and not interpreted.
void startApplication(const QStringList& arguments);

} // namespace koru42
