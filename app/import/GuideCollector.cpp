/*
 * Gathers XMLTV channels and programmes fed in by a reader, filters them by a GuideSelection, and
 * hands them out in order with stop times filled in. The reader calls wantsProgramme before each
 * addProgramme; it parses the times and picks the channel, leaving them in start_, stop_ and
 * lastIndex_ for addProgramme. Programmes collect in programmes_, each with a sort key in keys_.
 * settle sorts them per channel, drops duplicate starts and programmes outside the window, and
 * ends each at the next start, counting starts of dropped programmes too. With a batch sink,
 * settled programmes leave as held text grows, each channel's last one held back for its stop;
 * otherwise finish returns them all.
 */
#include "GuideCollector.h"

#include "GuideTime.h"

#include <simdjson.h>

#include <algorithm>

namespace koru42 {

namespace {

// A stop less than one day before its start is read as falling on the next day.
constexpr qint64 kDay = 24 * 3600;

bool validUtf8(QByteArrayView text) {
    return simdjson::validate_utf8(text.data(), size_t(text.size()));
}

} // namespace

GuideCollector::GuideCollector(GuideSelection selection) : selection_(std::move(selection)) {}

// A one-entry cache answers repeated ids, as consecutive programmes of one channel give, without
// hashing. A new channel is wanted when there is no keepChannel filter or the filter passes its
// id.
GuideCollector::Channel* GuideCollector::channelFor(QByteArrayView id) {
    if (lastIndex_ >= 0 && lastId_ == id)
        return &channels_[size_t(lastIndex_)];
    const QByteArray key = id.toByteArray();
    auto it = index_.constFind(key);
    if (it == index_.cend()) {
        Channel channel;
        // An id that is not UTF-8 is repaired like every other text.
        channel.channel.id = validUtf8(id) ? channelArena_.add(id) : Utf8Text(QString::fromUtf8(id));
        channel.wanted = !selection_.keepChannel || selection_.keepChannel(channel.channel.id.view());
        channels_.push_back(std::move(channel));
        // index_ maps the id's bytes to the channel's position in channels_.
        it = index_.insert(key, int(channels_.size() - 1));
    }
    lastId_ = key;
    lastIndex_ = it.value();
    return &channels_[size_t(lastIndex_)];
}

bool GuideCollector::wantsChannel(QByteArrayView id) {
    const QByteArrayView trimmed = trimmedUtf8(id);
    // With a keepNamed filter every non-empty id is wanted here, because addChannel decides by the
    // channel's names later.
    return !trimmed.isEmpty() && (channelFor(trimmed)->wanted || selection_.keepNamed);
}

bool GuideCollector::wantsProgramme(QByteArrayView channelId, QByteArrayView startText,
                                    QByteArrayView stopText) {
    const QByteArrayView id = trimmedUtf8(channelId);
    const std::optional<qint64> start = parseXmltvTime(startText);
    // A missing id or an unreadable start counts as unreadable; an unwanted channel below is
    // dropped without counting.
    if (id.isEmpty() || !start) {
        ++unreadable_;
        return false;
    }
    Channel* channel = channelFor(id);
    if (!channel->wanted)
        return false;
    std::optional<qint64> stop = parseXmltvTime(stopText);
    // A stop equal to the start is treated as unknown, so the next start on the channel sets it.
    if (stop && *stop == *start)
        stop.reset();
    // Example: start 23:30 and stop 00:30 of the same date gives a stop 23 hours early, which
    // moves to 00:30 the next day.
    if (stop && *stop < *start) {
        if (*stop + kDay <= *start) {
            ++unreadable_;
            return false;
        }
        *stop += kDay;
    }
    // A programme outside the window is left out, but its start is recorded so it still ends the
    // programme before it.
    if ((selection_.to && *start >= *selection_.to) ||
        (selection_.from && stop && *stop <= *selection_.from)) {
        channel->droppedStarts.push_back(*start);
        return false;
    }
    // Held for the addProgramme call that follows a true answer.
    start_ = *start;
    stop_ = stop;
    return true;
}

void GuideCollector::addChannel(const ChannelDraft& draft) {
    Channel* channel = channelFor(trimmedUtf8(draft.id));
    // A channel the id filter refused is kept if any of its names passes keepNamed.
    if (!channel->wanted) {
        bool named = false;
        for (int i = 0; i < draft.nameCount && !named && selection_.keepNamed; ++i)
            named = selection_.keepNamed(trimmedUtf8(draft.names[size_t(i)]));
        if (!named)
            return;
        channel->wanted = true;
    }
    channel->declared = true;
    GuideChannel& c = channel->channel;
    for (int i = 0; i < draft.nameCount; ++i) {
        const QByteArrayView name = trimmedUtf8(draft.names[size_t(i)]);
        if (name.isEmpty())
            continue;
        // Names are trimmed and kept once each, in order; only the first icon is stored.
        const bool known = std::any_of(c.names.cbegin(), c.names.cend(),
                                       [name](const Utf8Text& n) { return n.view() == name; });
        if (!known)
            c.names.append(validUtf8(name) ? channelArena_.add(name) : Utf8Text(QString::fromUtf8(name)));
    }
    if (!c.icon && draft.hasIcon && !trimmedUtf8(draft.icon).isEmpty())
        c.icon = channelArena_.add(trimmedUtf8(draft.icon));
}

void GuideCollector::addProgramme(const ProgrammeDraft& draft) {
    // lastIndex_, start_ and stop_ come from the wantsProgramme call that returned true just
    // before this one.
    Channel* channel = &channels_[size_t(lastIndex_)];
    // Fields are trimmed; text that is not UTF-8 (a fast-path text with a stray byte) is repaired rather
    // than losing the programme.
    const auto text = [this](QByteArrayView raw) -> Utf8Text {
        const QByteArrayView trimmed = trimmedUtf8(raw);
        return validUtf8(trimmed) ? keep(trimmed) : Utf8Text(QString::fromUtf8(trimmed));
    };
    const auto optionalText = [&text](bool has, const QByteArray& raw) -> std::optional<Utf8Text> {
        if (!has || trimmedUtf8(raw).isEmpty())
            return std::nullopt;
        return text(raw);
    };
    if (!draft.hasTitle || trimmedUtf8(draft.title).isEmpty()) {
        // Nothing to show; its start still ends the programme before it.
        ++unreadable_;
        channel->droppedStarts.push_back(start_);
        return;
    }
    GuideProgramme p;
    p.channel = channel->channel.id;
    p.start = start_;
    p.stop = stop_;
    p.title = text(draft.title);
    p.subTitle = optionalText(draft.hasSubTitle, draft.subTitle);
    p.description = optionalText(draft.hasDescription, draft.description);
    p.icon = optionalText(draft.hasIcon, draft.icon);
    p.episodeNum = optionalText(draft.hasEpisodeNum, draft.episodeNum);
    for (int i = 0; i < draft.categoryCount; ++i) {
        // Categories are trimmed; empty ones and repeats are left out.
        if (auto category = optionalText(true, draft.categories[size_t(i)]);
            category && !p.categories.contains(*category))
            p.categories.append(*category);
    }
    // A start before one already passed to the sink cannot be put in order any more, so the
    // channel is reported instead.
    if (channel->lastPassedStart && p.start < *channel->lastPassedStart)
        channel->unordered = true;
    // An estimate of the held text plus 64 per programme; it decides when a batch is passed, not
    // how much memory is used.
    heldBytes_ += p.title.size() + (p.subTitle ? p.subTitle->size() : 0) +
                  (p.description ? p.description->size() : 0) + (p.icon ? p.icon->size() : 0) + 64;
    keys_.push_back({quint32(lastIndex_), quint32(programmes_.size()), p.start});
    programmes_.append(std::move(p));
    channel->hasProgrammes = true;
    ++kept_;
    // Batches are cut only when a sink is set; without one every programme is held until finish.
    if (sink_ && heldBytes_ >= batchBytes_)
        passBatch();
}

// Later addProgramme calls pass a batch once the held estimate reaches bytes.
void GuideCollector::setBatchSink(qint64 bytes, BatchSink sink) {
    batchBytes_ = bytes;
    sink_ = std::move(sink);
}

QList<Utf8Text> GuideCollector::unorderedChannels() const {
    QList<Utf8Text> out;
    for (const Channel& channel : channels_) {
        if (channel.unordered)
            out.append(channel.channel.id);
    }
    return out;
}

void GuideCollector::passBatch() {
    // Settles with tails held, then records each channel's latest passed start, which later starts
    // are compared with in addProgramme.
    QList<GuideProgramme> batch = settle(true);
    for (const GuideProgramme& p : std::as_const(batch)) {
        Channel& channel = channels_[size_t(index_.value(p.channel.bytes()))];
        channel.lastPassedStart = std::max(channel.lastPassedStart.value_or(p.start), p.start);
    }
    if (!batch.isEmpty())
        sink_(std::move(batch));
}

ParsedGuide GuideCollector::finish() {
    ParsedGuide guide;
    guide.unreadable = unreadable_;
    // With a sink, the rest goes to it and guide.programmes stays empty; without one, everything
    // settled is returned.
    if (sink_) {
        if (QList<GuideProgramme> rest = settle(false); !rest.isEmpty())
            sink_(std::move(rest));
    } else {
        guide.programmes = settle(false);
    }
    for (Channel& channel : channels_) {
        // Only wanted channels that were declared or got a programme are listed.
        if (channel.wanted && (channel.declared || channel.hasProgrammes))
            guide.channels.append(channel.channel);
    }
    return guide;
}

QList<GuideProgramme> GuideCollector::settle(bool holdTails) {
    // Channel by channel, each by start; among equal starts the first in the file comes first.
    std::sort(keys_.begin(), keys_.end(), [](const SortKey& a, const SortKey& b) {
        return a.channel != b.channel ? a.channel < b.channel
               : a.start != b.start   ? a.start < b.start
                                      : a.index < b.index;
    });
    // Applies the order in place: position i gets the programme keys_[i] names, following each cycle.
    for (size_t i = 0; i < keys_.size(); ++i) {
        // The sort moved only keys; this loop moves the programmes to match. Example: indexes [2,
        // 0, 1] put old programme 2 at 0, old 0 at 1 and old 1 at 2, and each key's index is set
        // to its new position.
        if (keys_[i].index == i)
            continue;
        GuideProgramme held = std::move(programmes_[qsizetype(i)]);
        size_t to = i;
        while (true) {
            const size_t from = keys_[to].index;
            keys_[to].index = quint32(to);
            if (from == i) {
                programmes_[qsizetype(to)] = std::move(held);
                break;
            }
            programmes_[qsizetype(to)] = std::move(programmes_[qsizetype(from)]);
            to = from;
        }
    }
    // One pass over each channel's run: duplicates of a start out, stops set, the window applied; kept
    // programmes move down to `kept`.
    qsizetype kept = 0;
    QList<GuideProgramme> tails;
    const qsizetype count = programmes_.size();
    for (qsizetype i = 0; i < count;) {
        const qsizetype runStart = kept;
        const quint32 channelIndex = keys_[size_t(i)].channel;
        qsizetype runEnd = i;
        // A run covers one channel, since the keys are sorted by channel first.
        while (runEnd < count && keys_[size_t(runEnd)].channel == channelIndex)
            ++runEnd;
        std::vector<qint64>& dropped = channels_[channelIndex].droppedStarts;
        // The channel's dropped starts are sorted so one forward pass over them serves the whole
        // run.
        std::sort(dropped.begin(), dropped.end());
        auto nextDropped = dropped.cbegin();
        for (qsizetype j = i; j < runEnd; ++j) {
            const qint64 start = keys_[size_t(j)].start;
            // Of several programmes with the same start, only the first in the file stays.
            if (j > i && keys_[size_t(j - 1)].start == start)
                continue;
            // The next start on this channel: the next kept programme's or a dropped one's.
            qsizetype following = j + 1;
            while (following < runEnd && keys_[size_t(following)].start == start)
                ++following;
            std::optional<qint64> next;
            // Example: A at 10:00 without stop, B at 11:00, and a dropped start at 10:30 give A
            // the stop 10:30.
            if (following < runEnd)
                next = keys_[size_t(following)].start;
            while (nextDropped != dropped.cend() && *nextDropped <= start)
                ++nextDropped;
            if (nextDropped != dropped.cend() && (!next || *nextDropped < *next))
                next = *nextDropped;
            GuideProgramme& p = programmes_[j];
            // A stop is set when missing or when it runs past the next start, never moved later.
            if (next && (!p.stop || *p.stop > *next))
                p.stop = next;
            // The window's lower edge is applied only now, when the stop is known.
            if (selection_.from && p.stop && *p.stop <= *selection_.from)
                continue;
            if (kept != j)
                programmes_[kept] = std::move(p);
            ++kept;
        }
        // The channel's last programme waits for its next start, which a later batch may bring.
        if (holdTails && kept > runStart) {
            // The held programme is removed from the settled ones and goes to tails.
            --kept;
            tails.append(std::move(programmes_[kept]));
        }
        i = runEnd;
    }
    programmes_.resize(kept);
    // The keys are emptied; only the held tails get new ones below.
    std::vector<SortKey>().swap(keys_);
    QList<GuideProgramme> settled = std::move(programmes_);
    programmes_ = QList<GuideProgramme>();
    // The settled programmes keep the old arena's blocks alive until they are gone; the held ones move
    // into a fresh arena, so that they pin none of them.
    arena_ = Utf8Arena();
    // The held text is counted again from the tails alone.
    heldBytes_ = 0;
    const auto copy = [this](std::optional<Utf8Text>& text) {
        if (text)
            text = keep(text->view());
    };
    for (GuideProgramme& p : tails) {
        // The channel field points again at the id stored in channelArena_, which the reset above
        // does not touch.
        p.channel = channels_[size_t(index_.value(p.channel.bytes()))].channel.id;
        p.title = keep(p.title.view());
        copy(p.subTitle);
        copy(p.description);
        copy(p.icon);
        copy(p.episodeNum);
        for (Utf8Text& category : p.categories)
            category = keep(category.view());
        heldBytes_ += p.title.size() + (p.description ? p.description->size() : 0) + 64;
        // The tails get fresh keys, so the next settle sorts them together with later programmes.
        keys_.push_back({quint32(index_.value(p.channel.bytes())), quint32(programmes_.size()), p.start});
        programmes_.append(std::move(p));
    }
    return settled;
}

} // namespace koru42
