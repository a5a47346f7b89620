#pragma once

#include "GuideRecords.h"

#include <QHash>
#include <QList>

#include <optional>

namespace koru42 {

class SqlConnection;

// The programme guide's statements as they run on the worker. A guide read is written under a new
// generation of its source while the previous one stays in use; committing it swaps them in one
// transaction and matches the playlist's channels again.
namespace ops {

// Sets a playlist's guide sources in this order; sources that are gone lose their guide, kept ones
// keep theirs. Inside the caller's transaction (a catalog import's).
void setGuideSources(SqlConnection& c, qint64 playlistId, const QList<GuideSourceSpec>& sources);
QList<GuideSource> guideSources(SqlConnection& c, std::optional<qint64> playlistId);
GuideWants guideWants(SqlConnection& c, qint64 playlistId);

// Clears what an earlier read of the source left unfinished (a crash, a cut download) and returns the
// generation the new read writes under.
qint64 startGuideLoad(SqlConnection& c, qint64 sourceId);
// Makes `generation` the source's guide, drops the previous one, records the validators and matches
// the playlist again. Runs in the caller's transaction.
void commitGuideLoad(SqlConnection& c, qint64 sourceId, qint64 generation, const GuideValidators& validators,
                     qint64 now);
// Drops what the read wrote and notes why it failed; the previous guide stays.
void abandonGuideLoad(SqlConnection& c, qint64 sourceId, qint64 generation, const QString& error, qint64 now);
// The source answered that nothing changed: only the time of the check (and new validators) is kept.
void noteGuideUnchanged(SqlConnection& c, qint64 sourceId, const GuideValidators& validators, qint64 now);

// Matches each live entry of the playlist to one guide channel: by guide id first, then by name, the
// sources in their order. Replaces the playlist's matches.
void matchGuide(SqlConnection& c, qint64 playlistId);

GuideNowNext guideNowNext(SqlConnection& c, qint64 playlistId, const QString& itemKey, qint64 now);
// The programme running at `now` on each of the entries that has one, by entry id.
QHash<qint64, GuideProgrammeInfo> guideCurrent(SqlConnection& c, const QList<qint64>& itemIds, qint64 now);
// Live entries with a guide, per playlist.
QHash<qint64, int> guideChannelCounts(SqlConnection& c);

// The programmes of each entry that run between `from` and `to` (UTC seconds), in order, by entry id;
// entries without a guide are missing. One index seek per entry: the programme running at `from`,
// then the range of starts up to `to`.
QHash<qint64, QList<GuideCell>> guideWindow(SqlConnection& c, const QList<qint64>& itemIds, qint64 from,
                                            qint64 to);
// All that is stored of the entry's programme that starts at `start`.
std::optional<GuideProgrammeInfo> guideProgramme(SqlConnection& c, qint64 itemId, qint64 start);
GuideReach guideReach(SqlConnection& c);

// Reminders: one per entry and start, replaced when set again.
void setGuideReminder(SqlConnection& c, const GuideReminder& reminder);
void clearGuideReminder(SqlConnection& c, qint64 playlistId, const QString& itemKey, qint64 start);
// In the order they start.
QList<GuideReminder> guideReminders(SqlConnection& c);
// Drops the reminders of programmes that ended before `now`.
void pruneGuideReminders(SqlConnection& c, qint64 now);

} // namespace ops
} // namespace koru42
