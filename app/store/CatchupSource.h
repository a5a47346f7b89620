#pragma once

#include "CatchupProgramme.h"
#include "Records.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace koru42 {

// Where the player gets past programmes from; the import layer knows the providers' address forms and
// asks the provider for a channel's programmes.
class CatchupSource {
public:
    virtual ~CatchupSource() = default;
    // The address that plays `programme` of the live entry `channel` from its provider's archive, as
    // judged at `now`; nothing when the channel has no archive or the programme lies outside it.
    virtual QCoro::Task<std::optional<QString>> catchupAddress(MediaItem channel, CatchupProgramme programme,
                                                               qint64 now) = 0;
    // The channel's programmes as its provider lists them, by start (for channels without a stored
    // guide); none when the provider lists none or cannot be asked. Never fails.
    virtual QCoro::Task<QList<CatchupProgramme>> providerProgrammes(MediaItem channel) = 0;
};

} // namespace koru42
