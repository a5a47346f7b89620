/*
 * Names, keys and chains catch-up programmes of a channel's archive. programmeAfter decides from
 * times alone whether another archived programme or the live channel follows. nextProgramme and
 * runningProgramme share programmeAround: they differ only in the stored guide slot they read and
 * the filter they apply to the provider's list. The guide is always consulted first, and the
 * provider is asked only when the guide knows nothing of the channel at that time.
 */
#include "CatchupPlayback.h"

#include "CatchupMode.h"
#include "GuideStore.h"
#include "ItemKey.h"
#include "Store.h"

#include <functional>

namespace koru42 {

namespace {

// A stored programme without an end cannot be asked of an archive, which wants its length.
std::optional<CatchupProgramme> fromGuide(const std::optional<GuideProgrammeInfo>& p) {
    // A missing stop, or a stop at or before the start, leaves no length. Both give nothing.
    if (!p || !p->stop || *p->stop <= p->start)
        return std::nullopt;
    return CatchupProgramme{p->start, *p->stop, p->title, p->description, true};
}

} // namespace

// The key is the favourite key, then the marker, then the start. A start of 3600 ends the key in
// "3600".
QString catchupHistoryKey(const MediaItem& channel, qint64 start) {
    return favoriteKey(channel) + QLatin1String(kCatchupHistoryMarker) + QString::number(start);
}

QString catchupTitle(const MediaItem& channel, const CatchupProgramme& programme) {
    // Without a programme title the channel's name stands alone.
    if (programme.title.isEmpty())
        return channel.name;
    return programme.title + QStringLiteral(" · ") + channel.name;
}

std::optional<CatchupProgramme> programmeAfter(const CatchupProgramme& played,
                                               const std::optional<CatchupProgramme>& next, qint64 now) {
    // Take played 100–200 and now 250: the played programme has ended. A next of 200–300 started
    // before now and not before 100, so it passes here. It then passes the check below because it
    // still runs. A next of 200–240 without a recording gives live instead. A next starting before
    // the played one is an out-of-order entry, not a successor.
    if (played.stop > now || !next || next->start >= now || next->start < played.start)
        return std::nullopt;
    if (next->stop <= now && !next->archived)
        return std::nullopt;
    return next;
}

namespace {

// One programme of a channel around `at`: from the stored guide when it has the channel (`fromNowNext`
// picks now or next), else the first of the panel's list that `fits`.
QCoro::Task<std::optional<CatchupProgramme>>
programmeAround(Store& database, CatchupSource& source, MediaItem channel, qint64 at,
                std::optional<GuideProgrammeInfo> GuideNowNext::*fromNowNext,
                std::function<bool(const CatchupProgramme&)> fits) {
    // Once the guide has either slot, its answer is final, even when the asked-for slot is empty.
    // That case gives nothing and does not fall through to the provider.
    auto reading = database.guide().nowNext(channel.playlistId, favoriteKey(channel), at);
    const GuideNowNext stored = co_await reading;
    if (stored.now || stored.next)
        co_return fromGuide(stored.*fromNowNext);
    // The provider's list is searched in its own order, and the first programme that fits wins.
    auto asking = source.providerProgrammes(channel);
    const QList<CatchupProgramme> listed = co_await asking;
    for (const CatchupProgramme& p : listed) {
        if (fits(p))
            co_return p;
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<CatchupProgramme>> nextProgramme(Store& database, CatchupSource& source,
                                                           MediaItem channel, qint64 after) {
    // With `after` set to the played programme's start, this is the first listed programme
    // beginning later.
    return programmeAround(database, source, std::move(channel), after, &GuideNowNext::next,
                           [after](const CatchupProgramme& p) { return p.start > after; });
}

QCoro::Task<std::optional<CatchupProgramme>> runningProgramme(Store& database, CatchupSource& source,
                                                              MediaItem channel, qint64 now) {
    // Start is inclusive and stop exclusive. A programme 100–200 runs at 100 but not at 200.
    return programmeAround(database, source, std::move(channel), now, &GuideNowNext::now,
                           [now](const CatchupProgramme& p) { return p.start <= now && now < p.stop; });
}

} // namespace koru42
