#pragma once

#include "GuideElementBuilder.h"
#include "ParsedGuide.h"

#include <QByteArrayView>
#include <QHash>

#include <functional>
#include <optional>
#include <vector>

namespace koru42 {

// Which channels and which time a reader keeps; both optional.
struct GuideSelection {
    // Called once per channel id; false drops the channel and its programmes.
    std::function<bool(QByteArrayView channelId)> keepChannel;
    // Called with the display names of a declared channel its id did not keep; true keeps it after all.
    // Programmes met before that declaration are gone: guides declare their channels first.
    std::function<bool(QByteArrayView name)> keepNamed;
    // Programmes wholly outside [from, to) are dropped (UTC seconds).
    std::optional<qint64> from;
    std::optional<qint64> to;
};

// Keeps the channels and programmes of a guide as they are read, and at the end puts each channel's
// programmes in order:
// - sorted by start; of programmes with the same start only the first in the file is kept (exact
//   duplicates, and a second listing of the same slot, which a channel cannot show at once);
// - a missing stop (or one equal to the start) ends at the channel's next start, and an overlap ends
//   the earlier programme where the later one starts; the starts of programmes dropped by the window
//   count for both, so a kept programme never runs over one that was dropped;
// - a stop before its start is read as the next day when that gives at most 24 hours, else the
//   programme is dropped as unreadable;
// - the last programme of a channel keeps a missing stop: the caller shows it without an end;
// - programmes of channels never declared belong to their channel id, which is listed without names.
class GuideCollector {
public:
    using BatchSink = std::function<void(QList<GuideProgramme>&& programmes)>;

    explicit GuideCollector(GuideSelection selection);

    // Hands the programmes on while reading instead of keeping them all, so memory stays flat: each
    // time about `bytes` of programme text are held they are put in order and passed to `sink`, except
    // the last programme of each channel, which waits for the channel's next start. Programmes arrive
    // in order per channel unless the file lists a channel's programmes out of time order across two
    // batches: such channels are named by unorderedChannels(), and their stops need a pass over
    // everything stored (the rules above, applied to the stored rows). finish() then returns the
    // channels and no programmes.
    void setBatchSink(qint64 bytes, BatchSink sink);
    QList<Utf8Text> unorderedChannels() const;

    bool wantsChannel(QByteArrayView id);
    // Decides on the start tag's attributes alone, so that an unwanted programme is not parsed further.
    bool wantsProgramme(QByteArrayView channel, QByteArrayView start, QByteArrayView stop);
    void addChannel(const ChannelDraft& draft);
    void addProgramme(const ProgrammeDraft& draft);
    void countUnreadable() { ++unreadable_; }

    qint64 programmesKept() const { return kept_; }
    ParsedGuide finish();

private:
    struct Channel {
        GuideChannel channel;
        bool wanted = true;
        bool declared = false;
        bool hasProgrammes = false;
        std::vector<qint64> droppedStarts;     // starts of programmes outside the window
        std::optional<qint64> lastPassedStart; // the latest start handed to the batch sink
        bool unordered = false;
    };
    // Where a kept programme goes: the programmes are kept in file order in one list and put in
    // channel and time order in place at the end, so the list never exists twice.
    struct SortKey {
        quint32 channel; // in first-met order
        quint32 index;   // in file order
        qint64 start;
    };
    Channel* channelFor(QByteArrayView id);
    Utf8Text keep(QByteArrayView text) { return arena_.add(text); }
    // Puts the held programmes in order and applies the rules; with `holdTails`, each channel's last
    // programme stays held (its texts copied into a fresh arena) instead of being returned.
    QList<GuideProgramme> settle(bool holdTails);
    void passBatch();

    GuideSelection selection_;
    QHash<QByteArray, int> index_;
    std::vector<Channel> channels_;
    QByteArray lastId_;
    int lastIndex_ = -1;
    // The programme whose start tag was accepted: its times as read.
    qint64 start_ = 0;
    std::optional<qint64> stop_;
    QList<GuideProgramme> programmes_;
    std::vector<SortKey> keys_;
    Utf8Arena arena_;        // programme texts; replaced after every batch
    Utf8Arena channelArena_; // channel texts, kept for the whole read
    qint64 heldBytes_ = 0;
    qint64 batchBytes_ = 0;
    BatchSink sink_;
    qint64 unreadable_ = 0;
    qint64 kept_ = 0;
};

} // namespace koru42
