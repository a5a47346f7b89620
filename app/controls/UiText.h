#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace koru42 {

// Text helpers the controls need from C++: name initials and playing positions.
class UiText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static UiText* create(QQmlEngine*, QJSEngine*) { return new UiText(); }

    Q_INVOKABLE QString initials(const QString& name) const;
    Q_INVOKABLE QString formatPosition(double positionMs) const;
};

} // namespace koru42
