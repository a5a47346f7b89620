#pragma once

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace koru42 {

// The back-key handlers of open screens, oldest first. A back press is offered to the newest first;
// the first that takes it ends the walk.
class BackHandlers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
public:
    using Handler = std::function<bool()>;

    explicit BackHandlers(QObject* parent = nullptr) : QObject(parent) {}

    // `owner` identifies a handler, so adding it twice keeps one entry.
    void add(const QObject* owner, Handler handler);
    void remove(const QObject* owner);
    // QML: a function that returns true when it took the press; removed when `owner` is destroyed.
    Q_INVOKABLE void add(QObject* owner, const QJSValue& handler);
    Q_INVOKABLE void removeOf(QObject* owner) { remove(owner); }
    int count() const { return int(handlers_.size()); }
    // Offers a back press to the handlers, newest first; true when one took it.
    Q_INVOKABLE bool handle();

private:
    struct Entry {
        const QObject* owner;
        Handler handler;
    };
    QList<Entry> handlers_;
};

} // namespace koru42
