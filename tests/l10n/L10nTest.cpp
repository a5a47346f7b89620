/*
 * Tests the translation table, placeholder filling in tr(), count formatting, the choice of
 * language from a stored code and the system locale, and the live switching of C++ and QML texts.
 * applyLanguage changes process-wide state that tr, QCoreApplication::translate and the L10n
 * singleton read, so fixtures derived from LanguageTest restore German after each test. The QML
 * tests register every engine with registerTranslationEngine before loading a component. They then
 * expect properties that were already evaluated to follow later language switches.
 */
#include "L10n.h"
#include "Localization.h"
#include "Translations.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <thread>
#include <vector>

using namespace koru42;
using namespace Qt::StringLiterals;

// Readable failure messages instead of byte dumps.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Collects the distinct {name} tokens of a text as a set, so order and repetition do not matter
// when German and translated rows are compared. The pattern takes letters only, so a token such as
// {n1} would not be matched.
QSet<QString> placeholders(const char* text) {
    // Static, so the expression is compiled once for all calls.
    static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z]+\\}"));
    QSet<QString> found;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(QString::fromUtf8(text)))
        found.insert(match.captured());
    return found;
}

// Every test that switches the language leaves German behind for the next one.
class LanguageTest : public ::testing::Test {
protected:
    void TearDown() override { applyLanguage(AppLanguage::de); }
};

} // namespace

// --- The table ---

TEST(TranslationTable, HasEveryKeyOnceWithBothTranslationsCarryingTheKeysPlaceholders) {
    const auto table = translationTable();
    // The row count is fixed here, so adding or removing a row means updating this number.
    EXPECT_EQ(table.size(), 278u);

    QSet<QString> keys;
    for (const TranslationRow& row : table) {
        const QString key = QString::fromUtf8(row.german);
        SCOPED_TRACE(key.toStdString());
        // The German text is the lookup key, so it must be unique across the table.
        EXPECT_FALSE(keys.contains(key)) << "duplicate key";
        keys.insert(key);

        // An empty translation would show as a blank label, so both languages must carry text.
        EXPECT_STRNE(row.turkish, "");
        EXPECT_STRNE(row.english, "");
        EXPECT_EQ(placeholders(row.turkish), placeholders(row.german));
        EXPECT_EQ(placeholders(row.english), placeholders(row.german));
        // Only German texts use the low opening quote; Turkish and English open with “.
        EXPECT_FALSE(QString::fromUtf8(row.turkish).contains(u'„'));
        EXPECT_FALSE(QString::fromUtf8(row.english).contains(u'„'));

        // The lookup must return the address of this very row as seen through the table, not
        // merely an equal row.
        EXPECT_EQ(findTranslation(key), &row);
    }
}

TEST(TranslationTable, FindsKeysWithTypographicCharactersAndRejectsNearMisses) {
    // Written as UTF-16 literals, so a key stored in another encoding or with ASCII stand-ins fails here.
    const QString present[] = {
        u"Noch keine Favoriten. Titel lange drücken → „Zu Favoriten“."_s,
        u"„{name}“ löschen?"_s,
        u"Starte …"_s,
        u"{live} Sender · {movies} Filme · {series} Serien"_s,
        u"Neue Position (1–{n})"_s,
        u"GERÄT"_s,
        QString::fromUtf8(kInvalidServerMessage),
    };
    // Each key must be found exactly as written, including arrows, typographic quotes, the
    // ellipsis, en dash, middle dot and umlauts.
    for (const QString& key : present)
        EXPECT_NE(findTranslation(key), nullptr) << key.toStdString();

    // Lookup compares exactly, with no folding of case, trailing spaces, quotes or ellipsis; the
    // empty string is no key.
    const QString absent[] = {
        u"Starte ..."_s,          // three dots instead of the ellipsis
        u"\"{name}\" löschen?"_s, // straight quotes
        u"neu"_s,                 // keys are case-sensitive
        u"NEU "_s,
        QString(),
    };
    for (const QString& key : absent)
        EXPECT_EQ(findTranslation(key), nullptr) << key.toStdString();
}

// --- tr() ---

namespace {

// One tr() call: the language to switch to, the German source text, its placeholder values in
// order, and the expected output.
struct TrCase {
    AppLanguage language;
    QString text;
    TrParams params;
    QString expected;
};

// gtest prints parameters with this, so a failure names the language code and source text instead
// of raw bytes.
void PrintTo(const TrCase& c, std::ostream* out) {
    *out << appLanguageCode(c.language).toStdString() << ": " << c.text.toStdString();
}

} // namespace

// Deriving from LanguageTest resets German after each case, since every case switches the global
// language.
class TrTest : public LanguageTest, public ::testing::WithParamInterface<TrCase> {};

TEST_P(TrTest, TranslatesAndFillsPlaceholders) {
    const TrCase& c = GetParam();
    applyLanguage(c.language);
    EXPECT_EQ(tr(c.text, c.params), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrTest,
    ::testing::Values(
        TrCase{AppLanguage::de, u"NEU"_s, {}, u"NEU"_s}, TrCase{AppLanguage::tr, u"NEU"_s, {}, u"YENİ"_s},
        TrCase{AppLanguage::en, u"NEU"_s, {}, u"NEW"_s},
        // The percent sign moves to the other side of the number in Turkish.
        TrCase{AppLanguage::de, u"Lade herunter … {p} %"_s, {{u"p"_s, 42}}, u"Lade herunter … 42 %"_s},
        TrCase{AppLanguage::tr, u"Lade herunter … {p} %"_s, {{u"p"_s, 42}}, u"İndiriliyor … %42"_s},
        TrCase{AppLanguage::en, u"Lade herunter … {p} %"_s, {{u"p"_s, 42}}, u"Downloading … 42 %"_s},
        // Placeholders keep their names when the translation reorders them.
        TrCase{AppLanguage::tr, u"{v} von {n} sichtbar"_s, {{u"v"_s, 3}, {u"n"_s, 10}}, u"3 / 10 görünür"_s},
        TrCase{AppLanguage::tr,
               u"„{name}“ löschen?"_s,
               {{u"name"_s, u"Mein TV"_s}},
               u"“Mein TV” silinsin mi?"_s},
        TrCase{AppLanguage::en,
               u"{live} Sender · {movies} Filme · {series} Serien"_s,
               {{u"series"_s, 7}, {u"live"_s, 1200}, {u"movies"_s, 0}},
               u"1200 channels · 0 movies · 7 series"_s},
        TrCase{AppLanguage::en,
               QString::fromUtf8(kInvalidServerMessage),
               {},
               u"The server (host) is invalid, e.g. http://my-provider.com:8080"_s},
        TrCase{AppLanguage::tr,
               QString::fromUtf8(kInvalidServerMessage),
               {},
               u"Sunucu (host) geçersiz, ör. http://mein-anbieter.de:8080"_s},
        // Texts outside the table stay German, placeholders still filled, every occurrence.
        TrCase{AppLanguage::en,
               u"Kanal {name} – {name} läuft"_s,
               {{u"name"_s, u"ARD"_s}},
               u"Kanal ARD – ARD läuft"_s},
        TrCase{AppLanguage::tr, u"Unbekannt"_s, {}, u"Unbekannt"_s},
        // A placeholder without a value stays as it is; values without a placeholder are ignored.
        TrCase{AppLanguage::en, u"Staffel {n}"_s, {{u"t"_s, 1}}, u"Season {n}"_s},
        // Values are filled in the order given, so an earlier value may bring in a later placeholder.
        TrCase{AppLanguage::de, u"{a}"_s, {{u"a"_s, u"{b}"_s}, {u"b"_s, 2.5}}, u"2.5"_s},
        TrCase{AppLanguage::de, u"{a}"_s, {{u"b"_s, 2.5}, {u"a"_s, u"{b}"_s}}, u"{b}"_s}));

// Eight threads call tr at once after the switch to Turkish. Each result must be the Turkish row
// filled with that thread's own index, never another thread's.
TEST_F(LanguageTest, TrWorksFromWorkerThreads) {
    applyLanguage(AppLanguage::tr);
    std::vector<QString> results(8);
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < results.size(); ++i) {
        workers.emplace_back([&results, i] {
            results[i] = tr(u"Speichere {n} Einträge …"_s, {{u"n"_s, static_cast<int>(i)}});
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], QStringLiteral("%1 kayıt kaydediliyor …").arg(i));
}

// German and Turkish group thousands with dots, English with commas; below 1000 no separator
// appears, and the minus sign stays in front.
TEST(FormatCount, GroupsThousandsAsEachLanguageWrites) {
    const struct {
        qint64 n;
        AppLanguage language;
        const char* expected;
    } cases[] = {
        {0, AppLanguage::de, "0"},
        {999, AppLanguage::de, "999"},
        {1234, AppLanguage::de, "1.234"},
        {2500000, AppLanguage::de, "2.500.000"},
        {1234, AppLanguage::tr, "1.234"},
        {1234, AppLanguage::en, "1,234"},
        {-12345, AppLanguage::en, "-12,345"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatCount(c.n, c.language), QString::fromLatin1(c.expected)) << c.n;
}

// --- AppLanguage ---

namespace {

// One fallback case: the optional stored code, the system locale, and the language expected.
struct FromCodeCase {
    std::optional<QString> code;
    QLocale system;
    AppLanguage expected;
};

void PrintTo(const FromCodeCase& c, std::ostream* out) {
    *out << c.code.value_or(u"<none>"_s).toStdString() << " on " << c.system.name().toStdString();
}

} // namespace

class FromCodeTest : public ::testing::TestWithParam<FromCodeCase> {};

// A known code wins over the system. An unknown, empty or absent code falls back to the system
// language: German maps to de, Turkish to tr, and anything else, French here, to en. "de_DE" is
// not a known code, so the English system decides.
TEST_P(FromCodeTest, KnownCodeElseSystemLanguage) {
    const FromCodeCase& c = GetParam();
    EXPECT_EQ(appLanguageFromCode(c.code, c.system), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FromCodeTest,
    ::testing::Values(
        FromCodeCase{u"fr"_s, QLocale(QLocale::German, QLocale::Germany), AppLanguage::de},
        FromCodeCase{std::nullopt, QLocale(QLocale::German, QLocale::Germany), AppLanguage::de},
        FromCodeCase{u"fr"_s, QLocale(QLocale::French, QLocale::France), AppLanguage::en},
        FromCodeCase{std::nullopt, QLocale(QLocale::French, QLocale::France), AppLanguage::en},
        FromCodeCase{u""_s, QLocale(QLocale::Turkish, QLocale::Turkey), AppLanguage::tr},
        FromCodeCase{u"tr"_s, QLocale(QLocale::French, QLocale::France), AppLanguage::tr},
        FromCodeCase{u"de"_s, QLocale(QLocale::Turkish, QLocale::Turkey), AppLanguage::de},
        FromCodeCase{u"en"_s, QLocale(QLocale::German, QLocale::Germany), AppLanguage::en},
        // Region variants of German are German; a locale name is not a language code.
        FromCodeCase{std::nullopt, QLocale(QLocale::German, QLocale::Switzerland), AppLanguage::de},
        FromCodeCase{u"de_DE"_s, QLocale(QLocale::English, QLocale::UnitedStates), AppLanguage::en}));

TEST(AppLanguageTest, CodesRoundTripAndLabelsAreTheLanguagesOwnNames) {
    // With a French system the fallback can only give en, so the de and tr round-trips must come
    // from the codes themselves.
    const QLocale french(QLocale::French, QLocale::France);
    for (AppLanguage language : kAppLanguages)
        EXPECT_EQ(appLanguageFromCode(appLanguageCode(language), french), language);
    // Labels are the languages' own names and do not depend on the current language.
    EXPECT_EQ(appLanguageLabel(AppLanguage::de), u"Deutsch"_s);
    EXPECT_EQ(appLanguageLabel(AppLanguage::tr), u"Türkçe"_s);
    EXPECT_EQ(appLanguageLabel(AppLanguage::en), u"English"_s);
}

// --- Switching ---

TEST_F(LanguageTest, ApplyLanguageAnnouncesOnlyRealChanges) {
    L10n* state = L10n::instance();
    // languageChanged emissions on the singleton are counted from here on.
    QSignalSpy changed(state, &L10n::languageChanged);

    // German is current at this point, so switching to it emits nothing.
    applyLanguage(AppLanguage::de);
    EXPECT_EQ(changed.count(), 0);

    applyLanguage(AppLanguage::tr);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(currentLanguage(), AppLanguage::tr);
    // The singleton reports the current language by its code.
    EXPECT_EQ(state->language(), u"tr"_s);

    // Repeating the current language emits no second signal.
    applyLanguage(AppLanguage::tr);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(LanguageTest, QtTranslateFollowsTheLanguageAndKeepsUnknownTexts) {
    // Once installed, the translator serves QCoreApplication::translate from the table, whatever
    // context is passed.
    installTranslator();
    // Any context: the same German text means the same on every screen.
    EXPECT_EQ(QCoreApplication::translate("Anything", "Zurück"), u"Zurück"_s);
    applyLanguage(AppLanguage::en);
    EXPECT_EQ(QCoreApplication::translate("Anything", "Zurück"), u"Back"_s);
    // translate only swaps the text; the {p} placeholder is left for a later fill.
    EXPECT_EQ(QCoreApplication::translate("Other", "Lade herunter … {p} %"), u"Downloading … {p} %"_s);
    // Not in the table (e.g. Qt's own texts): the source text, not an empty one.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Cancel"_s);
}

// --- QML ---

class QmlLanguageTest : public LanguageTest {
protected:
    // Compiles QML from bytes with a qrc base address. The caller owns the created object; on
    // failure the pointer is null and the component's error text is reported.
    std::unique_ptr<QObject> load(QQmlEngine& engine, const QByteArray& qml) {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/l10n-test/Component.qml")));
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }
};

TEST_F(QmlLanguageTest, OpenComponentsRetranslateWithoutReloading) {
    QQmlEngine engine;
    // Registration lets this engine follow later calls to applyLanguage.
    registerTranslationEngine(&engine);
    // The component covers qsTr of a literal, qsTr of a property value, qsTr output filled through
    // L10n.fill, and the language code property.
    const auto root = load(engine, R"(
import QtQuick
import Koru42.L10n
Text {
    property string kindLabel: "Serie"
    property string kind: qsTr(kindLabel)
    property string episode: L10n.fill(qsTr("Folge {n}"), {n: 3})
    property string code: L10n.language
    text: qsTr("Zurück")
}
)");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->property("text").toString(), u"Zurück"_s);
    EXPECT_EQ(root->property("kind").toString(), u"Serie"_s);
    EXPECT_EQ(root->property("episode").toString(), u"Folge 3"_s);
    EXPECT_EQ(root->property("code").toString(), u"de"_s);

    // After the switch, the same object reports English for every binding without being created
    // again.
    applyLanguage(AppLanguage::en);
    EXPECT_EQ(root->property("text").toString(), u"Back"_s);
    EXPECT_EQ(root->property("kind").toString(), u"Series"_s);
    EXPECT_EQ(root->property("episode").toString(), u"Episode 3"_s);
    EXPECT_EQ(root->property("code").toString(), u"en"_s);

    // Switching back restores the German texts and the filled episode label.
    applyLanguage(AppLanguage::de);
    EXPECT_EQ(root->property("text").toString(), u"Zurück"_s);
    EXPECT_EQ(root->property("episode").toString(), u"Folge 3"_s);
}

TEST_F(QmlLanguageTest, SingletonTranslatesForScriptsAndIsSharedByEngines) {
    QQmlEngine first;
    QQmlEngine second;
    registerTranslationEngine(&first);
    registerTranslationEngine(&second);
    const QByteArray qml = R"(
import QtQml
import Koru42.L10n
QtObject {
    property QtObject state: L10n
    function message(name) { return L10n.tr("„{name}“ konnte nicht geladen werden.", {name: name}) }
}
)";
    const auto a = load(first, qml);
    const auto b = load(second, qml);
    ASSERT_TRUE(a && b);
    // Both engines expose the one L10n instance, so a switch reaches components in either engine.
    EXPECT_EQ(a->property("state").value<QObject*>(), L10n::instance());
    EXPECT_EQ(b->property("state").value<QObject*>(), L10n::instance());

    applyLanguage(AppLanguage::tr);
    QVariant message;
    // message is a JavaScript function, so it is called through the meta-object with a QVariant
    // argument and return value.
    QMetaObject::invokeMethod(a.get(), "message", Q_RETURN_ARG(QVariant, message),
                              Q_ARG(QVariant, u"Demo"_s));
    // L10n.tr translates and fills in one step; the Turkish row opens with “ instead of the German
    // „.
    EXPECT_EQ(message.toString(), u"“Demo” yüklenemedi."_s);
}

TEST_F(QmlLanguageTest, SwitchAfterARegisteredEngineIsGoneIsSafe) {
    {
        // This engine is registered and then destroyed at the end of the block, so the later
        // switch must not reach it.
        QQmlEngine engine;
        registerTranslationEngine(&engine);
        ASSERT_TRUE(load(engine, "import QtQuick\nText { text: qsTr(\"Zurück\") }\n"));
    }
    QQmlEngine engine;
    registerTranslationEngine(&engine);
    // Registering the same engine a second time is accepted.
    registerTranslationEngine(&engine);
    const auto root = load(engine, "import QtQuick\nText { text: qsTr(\"Suche\") }\n");
    ASSERT_TRUE(root);
    // The switch must update the live component even though an engine registered earlier no longer
    // exists.
    applyLanguage(AppLanguage::en);
    EXPECT_EQ(root->property("text").toString(), u"Search"_s);
}
