#include "Localization.h"

#include "L10n.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlEngine>
#include <QTranslator>

#include <atomic>

namespace koru42 {

namespace {

// Read by worker threads (importer progress texts), written by the UI thread.
std::atomic<AppLanguage> g_language{AppLanguage::de};

QString rowText(const TranslationRow& row, AppLanguage language) {
    return QString::fromUtf8(language == AppLanguage::tr ? row.turkish : row.english);
}

// Serves qsTr() from the same table as tr(). The context is ignored: QML files use their own names as
// contexts, but a German text means the same on every screen. A null result makes Qt keep the source
// text (an empty but non-null one would blank it).
class TableTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* /*context*/, const char* sourceText, const char* /*disambiguation*/,
                      int /*n*/) const override {
        const AppLanguage language = currentLanguage();
        if (language == AppLanguage::de || sourceText == nullptr)
            return {};
        const TranslationRow* row = findTranslation(QString::fromUtf8(sourceText));
        return row ? rowText(*row, language) : QString();
    }

    bool isEmpty() const override { return false; }
};

QPointer<TableTranslator> g_translator;

QList<QPointer<QQmlEngine>>& translationEngines() {
    static QList<QPointer<QQmlEngine>> engines;
    return engines;
}

} // namespace

AppLanguage appLanguageFromCode(const std::optional<QString>& code) {
    return appLanguageFromCode(code, QLocale::system());
}

AppLanguage appLanguageFromCode(const std::optional<QString>& code, const QLocale& system) {
    if (code) {
        for (AppLanguage language : kAppLanguages) {
            if (*code == appLanguageCode(language))
                return language;
        }
    }
    return systemAppLanguage(system);
}

AppLanguage systemAppLanguage() {
    return systemAppLanguage(QLocale::system());
}

AppLanguage systemAppLanguage(const QLocale& system) {
    // QLocale has already mapped outdated codes (such as "iw") to their current form.
    const QString code = QLocale::languageToCode(system.language());
    if (code == u"de")
        return AppLanguage::de;
    if (code == u"tr")
        return AppLanguage::tr;
    return AppLanguage::en;
}

QString appLanguageCode(AppLanguage language) {
    switch (language) {
    case AppLanguage::de:
        return QStringLiteral("de");
    case AppLanguage::tr:
        return QStringLiteral("tr");
    case AppLanguage::en:
        return QStringLiteral("en");
    }
    return QStringLiteral("de");
}

QString appLanguageLabel(AppLanguage language) {
    switch (language) {
    case AppLanguage::de:
        return QStringLiteral("Deutsch");
    case AppLanguage::tr:
        return QStringLiteral("Türkçe");
    case AppLanguage::en:
        return QStringLiteral("English");
    }
    return QStringLiteral("Deutsch");
}

QString fillPlaceholders(QString text, const TrParams& params) {
    for (const auto& [name, value] : params)
        text.replace(u'{' + name + u'}', value.toString());
    return text;
}

QString tr(const QString& text, const TrParams& params) {
    QString result = text;
    // German is the source language: no lookup at all.
    if (const AppLanguage language = currentLanguage(); language != AppLanguage::de) {
        if (const TranslationRow* row = findTranslation(text))
            result = rowText(*row, language);
    }
    return fillPlaceholders(std::move(result), params);
}

AppLanguage currentLanguage() {
    return g_language.load(std::memory_order_relaxed);
}

void applyLanguage(AppLanguage language) {
    if (language == currentLanguage())
        return;
    g_language.store(language, std::memory_order_relaxed);
    installTranslator();
    auto& engines = translationEngines();
    engines.removeAll(nullptr);
    for (const QPointer<QQmlEngine>& engine : std::as_const(engines))
        engine->retranslate();
    emit L10n::instance()->languageChanged();
}

void installTranslator() {
    QCoreApplication* app = QCoreApplication::instance();
    if (g_translator || app == nullptr)
        return;
    // Owned by the application, so a later application object gets a fresh one.
    g_translator = new TableTranslator(app);
    QCoreApplication::installTranslator(g_translator);
}

void registerTranslationEngine(QQmlEngine* engine) {
    installTranslator();
    auto& engines = translationEngines();
    engines.removeAll(nullptr);
    if (engine != nullptr && !engines.contains(engine))
        engines.append(engine);
}

QString formatCount(qint64 n, AppLanguage language) {
    static const QLocale german(QLocale::German, QLocale::Germany);
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    static const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    switch (language) {
    case AppLanguage::de:
        return german.toString(n);
    case AppLanguage::tr:
        return turkish.toString(n);
    case AppLanguage::en:
        break;
    }
    return english.toString(n);
}

QString formatCount(qint64 n) {
    return formatCount(n, currentLanguage());
}

} // namespace koru42
