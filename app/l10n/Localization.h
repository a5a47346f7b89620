#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <utility>

class QJSEngine;
class QQmlEngine;

namespace koru42 {

// The interface languages, in the order the language picker lists them. Stored by value name.
enum class AppLanguage { de, tr, en };

inline constexpr std::array<AppLanguage, 3> kAppLanguages{AppLanguage::de, AppLanguage::tr, AppLanguage::en};

// The value whose name equals `code`; for nothing or any other text the system's language.
AppLanguage appLanguageFromCode(const std::optional<QString>& code);
AppLanguage appLanguageFromCode(const std::optional<QString>& code, const QLocale& system);

// German and Turkish locales get their own language, every other locale English.
AppLanguage systemAppLanguage();
AppLanguage systemAppLanguage(const QLocale& system);

// "de", "tr", "en": the value name, as stored in the settings.
QString appLanguageCode(AppLanguage language);

// The language's own name ("Deutsch", "Türkçe", "English"); shown untranslated.
QString appLanguageLabel(AppLanguage language);

// Placeholder values in the order they are filled in: ("name", value) replaces every "{name}".
using TrParams = QList<std::pair<QString, QVariant>>;

// Replaces "{name}" by each value's text form, in the order given. A placeholder without a value stays.
QString fillPlaceholders(QString text, const TrParams& params);

// The German `text` in the current language with its placeholders filled. Texts missing from the table
// stay German. Callable from any thread. Inside QObject subclasses write koru42::tr, since QObject::tr
// hides it there.
QString tr(const QString& text, const TrParams& params = {});

// The process-wide interface language; German until applyLanguage() says otherwise. Any thread.
AppLanguage currentLanguage();

// Switches the interface language: every registered QML engine re-evaluates its qsTr() bindings at once,
// and LanguageState announces the change. Nothing happens when `language` is already current.
// UI thread only.
void applyLanguage(AppLanguage language);

// Installs the table-backed translator on the application so that qsTr() in QML follows the current
// language. Idempotent; needs the application object. UI thread only.
void installTranslator();

// Lets `engine` be retranslated on a language switch (installs the translator if needed). Call it before
// the engine loads its first component. UI thread only.
void registerTranslationEngine(QQmlEngine* engine);

// The current language as a listenable value, and the translation helpers QML needs beyond qsTr().
// One instance per process, shared by every engine.
//
// In QML bindings use qsTr(): it follows language switches, for texts known only at run time as well
// (qsTr(model.kindLabel)), because the installed translator looks any German text up in the table.
// Placeholders: L10n.fill(qsTr("Folge {n}"), {n: 3}).
class LanguageState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(L10n)
    QML_SINGLETON
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)

public:
    static LanguageState* instance();
    static LanguageState* create(QQmlEngine* qmlEngine, QJSEngine* jsEngine);

    // The current language's code ("de", "tr" or "en").
    QString language() const;

    // Fills the placeholders of an already translated text: L10n.fill(qsTr("Folge {n}"), {n: 3}).
    Q_INVOKABLE QString fill(const QString& text, const QVariantMap& params) const;

    // tr() for JavaScript code, e.g. a message built in a handler. It gives the text for the language
    // current at the call; a binding calling it is not re-evaluated on a switch unless it also reads
    // L10n.language, so bindings use qsTr() instead.
    Q_INVOKABLE QString tr(const QString& text, const QVariantMap& params = {}) const;

signals:
    void languageChanged();

private:
    explicit LanguageState(QObject* parent = nullptr);

    friend void applyLanguage(AppLanguage language);
};

} // namespace koru42
