/*
 * Brings track language codes to one stored form and turns a track's language, title and number
 * into its label. normalizeLanguage trims, lowercases and maps through a fixed table, and
 * trackLabel builds on it with a table of display names. Codes outside either table still work:
 * they pass through unchanged, or are shown in upper case.
 */
#include "Languages.h"

#include "Localization.h"

#include <QHash>

namespace koru42 {

namespace {

const QHash<QString, QString>& normalized() {
    // Only these codes are rewritten, so " DE" becomes "deu" while "pol" stays "pol".
    static const QHash<QString, QString> table{
        {QStringLiteral("ger"), QStringLiteral("deu")}, {QStringLiteral("de"), QStringLiteral("deu")},
        {QStringLiteral("tr"), QStringLiteral("tur")},  {QStringLiteral("en"), QStringLiteral("eng")},
        {QStringLiteral("fre"), QStringLiteral("fra")}, {QStringLiteral("fr"), QStringLiteral("fra")},
        {QStringLiteral("ar"), QStringLiteral("ara")},  {QStringLiteral("es"), QStringLiteral("spa")},
        {QStringLiteral("it"), QStringLiteral("ita")},  {QStringLiteral("ru"), QStringLiteral("rus")},
    };
    return table;
}

// Shown as they stand in every interface language.
const QHash<QString, QString>& displayNames() {
    // Codes without an entry are shown upper-cased by trackLabel, so "jpn" appears as "JPN".
    static const QHash<QString, QString> table{
        {QStringLiteral("deu"), QStringLiteral("Deutsch")},
        {QStringLiteral("tur"), QStringLiteral("Türkisch")},
        {QStringLiteral("eng"), QStringLiteral("Englisch")},
        {QStringLiteral("fra"), QStringLiteral("Französisch")},
        {QStringLiteral("ara"), QStringLiteral("Arabisch")},
        {QStringLiteral("spa"), QStringLiteral("Spanisch")},
        {QStringLiteral("ita"), QStringLiteral("Italienisch")},
        {QStringLiteral("rus"), QStringLiteral("Russisch")},
        {QStringLiteral("pol"), QStringLiteral("Polnisch")},
        {QStringLiteral("kur"), QStringLiteral("Kurdisch")},
    };
    return table;
}

} // namespace

std::optional<QString> normalizeLanguage(const std::optional<QString>& code) {
    if (!code)
        return std::nullopt;
    const QString trimmed = code->trimmed().toLower();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The default argument returns an unknown code as trimmed and lowercased.
    return normalized().value(trimmed, trimmed);
}

QString trackLabel(const std::optional<QString>& language, const std::optional<QString>& title, int n) {
    const auto lang = normalizeLanguage(language);
    std::optional<QString> name;
    if (lang)
        name = displayNames().value(*lang, lang->toUpper());
    // The title is trimmed, and a blank title counts as no title.
    const std::optional<QString> t = title ? std::optional<QString>(title->trimmed()) : std::nullopt;
    const bool hasTitle = t && !t->isEmpty();
    // A title is compared with the normalized code. Language "de" with title "DEU" gives just
    // "Deutsch", while title "Kommentar" gives "Deutsch (Kommentar)". Title "de" differs from
    // "deu", so it gives "Deutsch (de)".
    if (name && hasTitle && t->toLower() != *lang)
        return *name + QStringLiteral(" (") + *t + QLatin1Char(')');
    if (name)
        return *name;
    if (hasTitle)
        return *t;
    // With neither language nor title, the caller's number names the track through the translation
    // table.
    return tr(QStringLiteral("Spur {n}"), {{QStringLiteral("n"), n}});
}

} // namespace koru42
