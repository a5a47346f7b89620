#ifndef _WIN32

#include "HostPlatform.h"

namespace koru42::host {

// Linux needs no console attachment, COM or DPI manifest; the window manager draws the title bar.
void prepareProcess() {}
void afterApplicationCreated() {}

} // namespace koru42::host

#endif
