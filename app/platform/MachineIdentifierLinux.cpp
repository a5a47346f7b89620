/*
 * Reads the Linux machine identifier, reporting fallback when the file cannot be opened.
 */
#ifndef _WIN32

#include "DeviceIdentity.h"

#include <QFile>

namespace koru42 {

MachineIdentifier readMachineIdentifier() {
    QFile file(QStringLiteral("/etc/machine-id"));
    if (!file.open(QIODevice::ReadOnly))
        return {std::nullopt, QStringLiteral("fallback")};
    // Reads at most 256 bytes; content that is empty after trimming gives no identifier but keeps
    // the linux source.
    const QString id = QString::fromLatin1(file.read(256)).trimmed();
    return {id.isEmpty() ? std::nullopt : std::optional(id), QStringLiteral("linux")};
}

} // namespace koru42

#endif
