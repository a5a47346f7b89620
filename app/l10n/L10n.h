#pragma once

#include "Localization.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace koru42 {

// The current language as a listenable value, and the translation helpers QML needs beyond qsTr().
// One instance per process, shared by every engine.
//
// In QML bindings use qsTr(): it follows language switches, for texts known only at run time as well
// (qsTr(model.kindLabel)), because the installed translator looks any German text up in the table.
// Placeholders: L10n.fill(qsTr("Folge {n}"), {n: 3}).
class L10n : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    static L10n* instance();
    static L10n* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The current language's code ("de", "tr" or "en").
    QString language() const;

    // Fills the placeholders of an already translated text: L10n.fill(qsTr("Folge {n}"), {n: 3}).
    Q_INVOKABLE QString fill(const QString& text, const QVariantMap& params) const;

    // tr() for JavaScript code, e.g. a message built in a handler. It gives the text for the language
    // current at the call; a binding calling it is not re-evaluated on a switch unless it also reads
    // L10n.language, so bindings use qsTr() instead.
    Q_INVOKABLE QString tr(const QString& text, const QVariantMap& params = {}) const;
    // A whole number grouped as the current language writes it ("1.234", "1,234"). Bindings that
    // also call qsTr() follow a language switch.
    Q_INVOKABLE QString count(qint64 n) const { return formatCount(n); }

signals:
    void languageChanged();

private:
    explicit L10n(QObject* parent = nullptr);

    friend void applyLanguage(AppLanguage language);
};

} // namespace koru42
