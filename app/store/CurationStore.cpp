/*
 * Exposes curation and parental-lock operations to the screens by handing each one to the store.
 * Writes that may touch several rows go through database_.transaction, while reads,
 * setCategoryOrder and setLocksOpen go through database_.run. The watch methods register a query
 * together with a callback tied to a context object. Arguments are captured by value, so each
 * lambda owns its own copies when the job runs on the worker.
 */
#include "CurationStore.h"

#include "Curation.h"
#include "Store.h"

namespace koru42 {

QCoro::Task<void> CurationStore::setCategoriesHidden(MediaKind kind, const QStringList& names, bool hidden) {
    // All the names change in one transaction, so none of them is seen changed while the others
    // are not.
    return database_.transaction([=](SqlConnection& c) { ops::setCategoriesHidden(c, kind, names, hidden); });
}

QCoro::Task<void> CurationStore::setChannelsHidden(const QStringList& keys, bool hidden) {
    return database_.transaction([=](SqlConnection& c) { ops::setChannelsHidden(c, keys, hidden); });
}

StoreWatch CurationStore::watchHiddenCategories(MediaKind kind, QObject* context,
                                                std::function<void(QHash<QString, bool>)> onHidden) {
    // Runs the query now, and again after committed changes to what it read, and hands each result
    // to onHidden on the context's side.
    return database_.watch(
        context, [kind](SqlConnection& c) { return ops::hiddenCategories(c, kind); }, std::move(onHidden));
}

StoreWatch CurationStore::watchHiddenChannels(QObject* context,
                                              std::function<void(QHash<QString, bool>)> onHidden) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::hiddenChannels(c); }, std::move(onHidden));
}

QCoro::Task<QList<MediaItem>> CurationStore::channelsForEditing(std::optional<qint64> categoryId) {
    return database_.run([=](SqlConnection& c) { return ops::channelsForEditing(c, categoryId); });
}

QCoro::Task<void> CurationStore::setChannelOrder(std::optional<qint64> categoryId, const QStringList& keys) {
    // The delete of the old order and the inserts of the new one share a transaction, so no query
    // sees the scope emptied halfway.
    return database_.transaction([=](SqlConnection& c) { ops::setChannelOrder(c, categoryId, keys); });
}

QCoro::Task<void> CurationStore::setCategoryOrder(MediaKind kind, const QStringList& names) {
    // This writes one setting row, through run and without a transaction.
    return database_.run([=](SqlConnection& c) { ops::setCategoryOrder(c, kind, names); });
}

QCoro::Task<void> CurationStore::hideNewFromProvider() {
    // The hides commit together with the markAllSeen that follows them. If the marking were
    // committed on its own, the new entries would count as seen without ever having been flagged.
    return database_.transaction([](SqlConnection& c) { ops::hideNewFromProvider(c); });
}

QCoro::Task<void> CurationStore::setCategoriesLocked(MediaKind kind, const QStringList& names, bool locked) {
    return database_.transaction([=](SqlConnection& c) { ops::setCategoriesLocked(c, kind, names, locked); });
}

QCoro::Task<void> CurationStore::setEntriesLocked(const QStringList& keys, bool locked) {
    return database_.transaction([=](SqlConnection& c) { ops::setEntriesLocked(c, keys, locked); });
}

StoreWatch CurationStore::watchLockedCategories(MediaKind kind, QObject* context,
                                                std::function<void(QSet<QString>)> onLocked) {
    return database_.watch(
        context, [kind](SqlConnection& c) { return ops::lockedCategories(c, kind); }, std::move(onLocked));
}

StoreWatch CurationStore::watchLockedEntries(QObject* context, std::function<void(QSet<QString>)> onLocked) {
    return database_.watch(
        context, [](SqlConnection& c) { return ops::lockedEntries(c); }, std::move(onLocked));
}

QCoro::Task<bool> CurationStore::isLocked(const QString& itemKey) {
    // Answers for one item key with the lock state as it stands when the job runs on the worker.
    return database_.run([=](SqlConnection& c) { return ops::isLocked(c, itemKey); });
}

QCoro::Task<bool> CurationStore::hasLocks() {
    return database_.run([](SqlConnection& c) { return ops::hasLocks(c); });
}

QCoro::Task<void> CurationStore::clearLocks() {
    return database_.transaction([](SqlConnection& c) { ops::clearLocks(c); });
}

QCoro::Task<void> CurationStore::setLocksOpen(bool open) {
    return database_.run([=](SqlConnection& c) { ops::setLocksOpen(c, open); });
}

QCoro::Task<QList<CategoryName>> CurationStore::adultCategoriesToOffer() {
    return database_.run([](SqlConnection& c) { return ops::adultCategoriesToOffer(c); });
}

QCoro::Task<void> CurationStore::answerOffer(QList<CategoryName> offered, QList<CategoryName> lock) {
    // Records the answer to both lists in one transaction.
    return database_.transaction([=](SqlConnection& c) { ops::answerOffer(c, offered, lock); });
}

} // namespace koru42
