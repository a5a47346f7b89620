#include "BackHandlers.h"

namespace koru42 {

void BackHandlers::add(const QObject* owner, Handler handler) {
    for (const Entry& entry : std::as_const(handlers_)) {
        if (entry.owner == owner)
            return;
    }
    handlers_.append({owner, std::move(handler)});
}

void BackHandlers::remove(const QObject* owner) {
    handlers_.removeIf([owner](const Entry& entry) { return entry.owner == owner; });
}

void BackHandlers::add(QObject* owner, const QJSValue& handler) {
    if (!handler.isCallable())
        return;
    add(static_cast<const QObject*>(owner), [handler]() mutable { return handler.call().toBool(); });
    // A screen that is destroyed without unregistering must not leave a dangling handler.
    connect(
        owner, &QObject::destroyed, this, [this, owner] { remove(owner); }, Qt::UniqueConnection);
}

bool BackHandlers::handle() {
    // A copy, so handlers may unregister themselves (or others) while the walk goes on.
    const QList<Entry> entries = handlers_;
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (it->handler())
            return true;
    }
    return false;
}

} // namespace koru42
