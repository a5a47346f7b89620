#include "CatchupPlayback.h"

#include "GuideStore.h"
#include "ItemKey.h"
#include "Store.h"

namespace koru42 {

namespace {

// A stored programme without an end cannot be asked of an archive, which wants its length.
std::optional<CatchupProgramme> fromGuide(const std::optional<GuideProgrammeInfo>& p) {
    if (!p || !p->stop || *p->stop <= p->start)
        return std::nullopt;
    return CatchupProgramme{p->start, *p->stop, p->title, p->description, true};
}

} // namespace

QString catchupHistoryKey(const MediaItem& channel, qint64 start) {
    return favoriteKey(channel) + QStringLiteral("@catchup:") + QString::number(start);
}

QString catchupTitle(const MediaItem& channel, const CatchupProgramme& programme) {
    if (programme.title.isEmpty())
        return channel.name;
    return programme.title + QStringLiteral(" · ") + channel.name;
}

std::optional<CatchupProgramme> programmeAfter(const CatchupProgramme& played,
                                               const std::optional<CatchupProgramme>& next, qint64 now) {
    if (played.stop > now || !next || next->start >= now || next->start < played.start)
        return std::nullopt;
    if (next->stop <= now && !next->archived)
        return std::nullopt;
    return next;
}

QCoro::Task<std::optional<CatchupProgramme>> nextProgramme(Store& database, CatchupSource& source,
                                                           MediaItem channel, qint64 after) {
    auto reading = database.guide().nowNext(channel.playlistId, favoriteKey(channel), after);
    const GuideNowNext stored = co_await reading;
    if (stored.now || stored.next)
        co_return fromGuide(stored.next);
    auto asking = source.providerProgrammes(channel);
    const QList<CatchupProgramme> listed = co_await asking;
    for (const CatchupProgramme& p : listed) {
        if (p.start > after)
            co_return p;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<CatchupProgramme>> runningProgramme(Store& database, CatchupSource& source,
                                                              MediaItem channel, qint64 now) {
    auto reading = database.guide().nowNext(channel.playlistId, favoriteKey(channel), now);
    const GuideNowNext stored = co_await reading;
    if (stored.now || stored.next)
        co_return fromGuide(stored.now);
    auto asking = source.providerProgrammes(channel);
    const QList<CatchupProgramme> listed = co_await asking;
    for (const CatchupProgramme& p : listed) {
        if (p.start <= now && now < p.stop)
            co_return p;
    }
    co_return std::nullopt;
}

} // namespace koru42
