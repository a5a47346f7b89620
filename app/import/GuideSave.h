#pragma once

#include "ParsedGuide.h"

#include <QByteArray>
#include <QHash>

namespace koru42 {

class SqlConnection;

namespace ops {

// Row ids of the channels a guide read has written so far, by guide channel id. Used on the worker only.
using GuideChannelRefs = QHash<QByteArray, qint64>;

// Writes channels of a guide read under `generation` of the source, inside the caller's transaction:
// new ones are inserted, known ones get their names and icon.
void writeGuideChannels(SqlConnection& c, qint64 sourceId, qint64 generation,
                        const QList<GuideChannel>& channels, GuideChannelRefs& refs);
// Writes programmes; a channel not written yet gets a row with its id alone (its names come with the
// channels at the end). The first programme of a channel and start wins, as in the file.
void writeGuideProgrammes(SqlConnection& c, qint64 sourceId, qint64 generation,
                          const QList<GuideProgramme>& programmes, GuideChannelRefs& refs);
// For channels whose programmes came out of time order: each stop ends at the next start at the latest,
// and a missing one there.
void repairGuideStops(SqlConnection& c, const GuideChannelRefs& refs, const QList<Utf8Text>& channels);

} // namespace ops
} // namespace koru42
