#pragma once

#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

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

// A whole number with the language's thousands grouping: "12.345" in German and Turkish, "12,345" in
// English. Any thread.
QString formatCount(qint64 n, AppLanguage language);
QString formatCount(qint64 n);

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

} // namespace koru42
