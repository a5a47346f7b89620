#include "BackHandlers.h"

#include <algorithm>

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
    if (!owner || !handler.isCallable())
        return;
    const bool known = std::any_of(handlers_.cbegin(), handlers_.cend(),
                                   [owner](const Entry& entry) { return entry.owner == owner; });
    if (known)
        return;
    add(static_cast<const QObject*>(owner), [handler]() mutable { return handler.call().toBool(); });
    // A screen that is destroyed without unregistering must not leave a dangling handler. (A unique
    // connection is not possible with a lambda: Qt refuses it and connects nothing.)
    connect(owner, &QObject::destroyed, this, [this, owner] { remove(owner); });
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
