#include "GuideStore.h"

#include "GuideQueries.h"
#include "SqlConnection.h"
#include "Store.h"

namespace koru42 {

QCoro::Task<GuideNowNext> GuideStore::nowNext(qint64 playlistId, QString itemKey, qint64 now) {
    return database_.run([=](SqlConnection& c) { return ops::guideNowNext(c, playlistId, itemKey, now); });
}

QCoro::Task<QHash<qint64, GuideProgrammeInfo>> GuideStore::current(QList<qint64> itemIds, qint64 now) {
    return database_.run([=](SqlConnection& c) { return ops::guideCurrent(c, itemIds, now); });
}

QCoro::Task<QList<GuideSource>> GuideStore::sources(std::optional<qint64> playlistId) {
    return database_.run([=](SqlConnection& c) { return ops::guideSources(c, playlistId); });
}

StoreWatch GuideStore::watchChannelCounts(QObject* context,
                                          std::function<void(QHash<qint64, int>)> onCounts) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::guideChannelCounts(c); }, std::move(onCounts));
}

StoreWatch GuideStore::watchChanges(QObject* context, std::function<void()> onChange) {
    // Every guide commit rewrites its playlist's matches, and every reading of a source, good or
    // failed, notes itself in the source's row; reading both ties the watch to both tables.
    return database_.watch(
        context,
        [](SqlConnection& c) {
            auto stmt = c.prepare("SELECT (SELECT count(*) FROM guide_matches), (SELECT max(checked_at) FROM "
                                  "guide_sources)");
            return stmt.step() ? stmt.int64(0) : qint64(0);
        },
        [onChange = std::move(onChange)](qint64) { onChange(); });
}

} // namespace koru42
