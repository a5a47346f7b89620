/*
 * Turns the guide queries into asynchronous calls. Each method copies its arguments into a lambda
 * that database_.run executes with a connection and hands back as a QCoro task. The watch methods
 * instead give database_.watch a query and the callback that receives its result. The only state
 * is the Store reference, so the calls share nothing besides the database.
 */
#include "GuideStore.h"

#include "GuideQueries.h"
#include "SqlConnection.h"
#include "Store.h"

namespace koru42 {

// Arguments are captured by copy, so the lambda does not depend on the caller's objects once the
// task runs later.
QCoro::Task<GuideNowNext> GuideStore::nowNext(qint64 playlistId, QString itemKey, qint64 now) {
    return database_.run([=](SqlConnection& c) { return ops::guideNowNext(c, playlistId, itemKey, now); });
}

QCoro::Task<QHash<qint64, GuideProgrammeInfo>> GuideStore::current(QList<qint64> itemIds, qint64 now) {
    return database_.run([=](SqlConnection& c) { return ops::guideCurrent(c, itemIds, now); });
}

QCoro::Task<QHash<qint64, QList<GuideCell>>> GuideStore::window(QList<qint64> itemIds, qint64 from,
                                                                qint64 to) {
    return database_.run([=](SqlConnection& c) { return ops::guideWindow(c, itemIds, from, to); });
}

QCoro::Task<std::optional<GuideProgrammeInfo>> GuideStore::programme(qint64 itemId, qint64 start) {
    return database_.run([=](SqlConnection& c) { return ops::guideProgramme(c, itemId, start); });
}

QCoro::Task<GuideReach> GuideStore::reach() {
    return database_.run([](SqlConnection& c) { return ops::guideReach(c); });
}

QCoro::Task<void> GuideStore::setReminder(GuideReminder reminder) {
    return database_.run([=](SqlConnection& c) { ops::setGuideReminder(c, reminder); });
}

QCoro::Task<void> GuideStore::clearReminder(qint64 playlistId, QString itemKey, qint64 start) {
    return database_.run([=](SqlConnection& c) { ops::clearGuideReminder(c, playlistId, itemKey, start); });
}

QCoro::Task<void> GuideStore::pruneReminders(qint64 now) {
    return database_.run([=](SqlConnection& c) { ops::pruneGuideReminders(c, now); });
}

// The callback receives the list that guideReminders builds, filtered and ordered as that query
// sets.
StoreWatch GuideStore::watchReminders(QObject* context,
                                      std::function<void(QList<GuideReminder>)> onReminders) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::guideReminders(c); }, std::move(onReminders));
}

QCoro::Task<QList<GuideSource>> GuideStore::sources(std::optional<qint64> playlistId) {
    return database_.run([=](SqlConnection& c) { return ops::guideSources(c, playlistId); });
}

// The callback receives per-playlist match counts; playlists without matches are not in the hash.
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
            // Only the match count is returned, and the callback ignores even that; the
            // max(checked_at) subquery is there so the query reads guide_sources as well.
            auto stmt = c.prepare("SELECT (SELECT count(*) FROM guide_matches), (SELECT max(checked_at) FROM "
                                  "guide_sources)");
            // When no row comes back, the value is 0.
            return stmt.step() ? stmt.int64(0) : qint64(0);
        },
        [onChange = std::move(onChange)](qint64) { onChange(); });
}

} // namespace koru42
