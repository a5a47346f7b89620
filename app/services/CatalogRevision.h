#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace koru42 {

// A counter the catalog screens key their contents on: whoever changes what they show (an import, a
// removed playlist, hidden or ordered categories) bumps it, and the screens rebuild.
class CatalogRevision : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by AppServices")
    Q_PROPERTY(int value READ value NOTIFY changed)
public:
    using QObject::QObject;

    int value() const { return value_; }
    // Returns the value before.
    Q_INVOKABLE int bump() {
        const int before = value_++;
        Q_EMIT changed();
        return before;
    }

Q_SIGNALS:
    void changed();

private:
    int value_ = 0;
};

} // namespace koru42
