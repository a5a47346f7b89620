#pragma once

#include "ParsedGuide.h"

#include <QByteArray>
#include <QHash>

namespace koru42 {

class SqlConnection;

namespace ops {

// Writes a read guide's channels under `generation` of the source, inside the caller's transaction;
// returns their row ids by guide channel id.
QHash<QByteArray, qint64> writeGuideChannels(SqlConnection& c, qint64 sourceId, qint64 generation,
                                             const QList<GuideChannel>& channels);
// Writes programmes [first, last) of `guide` for the channels written before. The guide already holds
// each channel's programmes once per start.
void writeGuideProgrammes(SqlConnection& c, const QHash<QByteArray, qint64>& channelRefs,
                          const ParsedGuide& guide, qsizetype first, qsizetype last);

} // namespace ops
} // namespace koru42
