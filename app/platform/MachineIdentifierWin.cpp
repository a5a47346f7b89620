/*
 * On Windows, reads the registry's machine GUID and converts it by the shared registry rule.
 */
#ifdef _WIN32

#include "DeviceIdentity.h"

#include "WinRegistry.h"

namespace koru42 {

MachineIdentifier readMachineIdentifier() {
    const win32::MachineGuid guid = win32::readMachineGuid();
    return machineIdentifierFromRegistry(guid.readWorked, guid.value);
}

} // namespace koru42

#endif
