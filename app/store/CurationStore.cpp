#include "CurationStore.h"

#include "Curation.h"
#include "Store.h"

namespace koru42 {

QCoro::Task<void> CurationStore::setCategoriesHidden(MediaKind kind, const QStringList& names, bool hidden) {
    return database_.transaction([=](SqlConnection& c) { ops::setCategoriesHidden(c, kind, names, hidden); });
}

QCoro::Task<void> CurationStore::setChannelsHidden(const QStringList& keys, bool hidden) {
    return database_.transaction([=](SqlConnection& c) { ops::setChannelsHidden(c, keys, hidden); });
}

StoreWatch CurationStore::watchHiddenCategories(MediaKind kind, QObject* context,
                                                std::function<void(QHash<QString, bool>)> onHidden) {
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
    return database_.transaction([=](SqlConnection& c) { ops::setChannelOrder(c, categoryId, keys); });
}

QCoro::Task<void> CurationStore::setCategoryOrder(MediaKind kind, const QStringList& names) {
    return database_.run([=](SqlConnection& c) { ops::setCategoryOrder(c, kind, names); });
}

QCoro::Task<void> CurationStore::hideNewFromProvider() {
    return database_.transaction([](SqlConnection& c) { ops::hideNewFromProvider(c); });
}

} // namespace koru42
