#pragma once

namespace koru42::host {

// What the host prepares on the operating system before the application object exists (console,
// COM, DPI awareness on Windows) and after (title-bar theme).
void prepareProcess();
void afterApplicationCreated();

} // namespace koru42::host
