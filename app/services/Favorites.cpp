/*
 * Mirrors the store's favourite keys and toggles a favourite by its key. A toggle only writes to
 * the store: keys_ changes when the watch started by watch() reports the new set, and that emits
 * keysChanged.
 */
#include "Favorites.h"

#include "ServicesLog.h"
#include "Store.h"

#include <QDebug>

namespace koru42 {

Favorites::Favorites(Store* database, QObject* parent) : QObject(parent), database_(database) {}

Favorites::~Favorites() {
    // The watch's callback captures this, so it is cancelled before the object goes.
    watch_.cancel();
}

void Favorites::setEditing(bool editing) {
    if (editing == editing_)
        return;
    editing_ = editing;
    Q_EMIT editingChanged();
}

void Favorites::setLastPage(int page) {
    if (page == lastPage_)
        return;
    lastPage_ = page;
    Q_EMIT lastPageChanged();
}

void Favorites::watch() {
    if (watch_.isActive())
        return;
    watch_ = database_->watchFavoriteKeys(this, [this](QSet<QString> keys) {
        keys_ = std::move(keys);
        Q_EMIT keysChanged();
    });
}

void Favorites::toggle(const QVariantMap& item) {
    const QString key = item.value(QStringLiteral("itemKey")).toString();
    // A map without an itemKey, or with an empty one, toggles nothing.
    if (!key.isEmpty())
        toggleByKey(key);
}

QCoro::Task<void> Favorites::toggleByKey(QString itemKey) {
    try {
        auto lookup = database_->catalog().itemByKey(itemKey);
        const std::optional<MediaItem> item = co_await lookup;
        // A key with no item in the catalog ends quietly, with nothing to toggle.
        if (!item)
            co_return;
        auto toggling = database_->userLists().toggleFavorite(*item);
        co_await toggling;
    } catch (const std::exception& error) {
        // A failure of the lookup or the toggle is only logged at debug level; keys_ stays as the
        // watch last reported it.
        qCDebug(lcServices).noquote() << "favourite not changed:" << error.what();
    }
}

} // namespace koru42
