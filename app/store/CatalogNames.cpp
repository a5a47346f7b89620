/*
 * Folds catalog names into a lower-cased search form and recognizes decorative separator entries,
 * each for both QString and UTF-8 input. The UTF-8 versions handle plain ASCII byte by byte and
 * pass any other text to the QString versions, so both forms give the same result.
 */
#include "CatalogNames.h"

namespace koru42 {

namespace {

bool isSeparatorChar(QChar c) {
    switch (c.unicode()) {
    case u'*':
    case u'#':
    case u'=':
    case u'-':
    case u'_':
    case u'~':
    case u'|':
    case u'•':
    case u'►':
    case u'◄':
    case u'▬':
    case u'★':
    case u'✦':
        return true;
    default:
        return false;
    }
}

} // namespace

QString normalizeName(const QString& name) {
    QString lower = name.toLower();
    bool plain = true;
    for (QChar c : std::as_const(lower)) {
        // U+00DF (ß) is the lowest code point the folding table handles, so a lower-cased name
        // with nothing at or above it is returned as it is.
        if (c.unicode() >= 0xDF) {
            plain = false;
            break;
        }
    }
    if (plain)
        return lower;
    QString out;
    out.reserve(lower.size() + 4);
    for (QChar c : std::as_const(lower)) {
        switch (c.unicode()) {
        case u'ä':
        case u'á':
        case u'à':
            out += u'a';
            break;
        case u'ö':
            out += u'o';
            break;
        case u'ü':
            out += u'u';
            break;
        case u'ß':
            out += u"ss";
            break;
        case u'é':
        case u'è':
            out += u'e';
            break;
        case u'ç':
            out += u'c';
            break;
        case u'ı':
            out += u'i';
            break;
        case u'ş':
            out += u's';
            break;
        case u'ğ':
            out += u'g';
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool isSeparatorName(const QString& name) {
    const QString t = name.trimmed();
    qsizetype lead = 0;
    while (lead < t.size() && isSeparatorChar(t[lead]))
        ++lead;
    // An empty name ends here with false, and so does "=====" (five characters).
    if (lead == t.size())
        return t.size() >= 6; // the two runs of three may not share characters
    qsizetype trail = 0;
    while (trail < t.size() && isSeparatorChar(t[t.size() - 1 - trail]))
        ++trail;
    // "★★★ SPORTS ★★★" gives lead 3 and trail 3, so it is true; "== News ==" is false.
    return lead >= 3 && trail >= 3;
}

QByteArray normalizeNameUtf8(const QByteArray& name) {
    bool upper = false;
    for (const char c : name) {
        // A single non-ASCII byte sends the whole name through the decoded path, because folding
        // and non-ASCII lower-casing need UTF-16.
        if (static_cast<unsigned char>(c) >= 0x80)
            return normalizeName(QString::fromUtf8(name)).toUtf8();
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!upper)
        return name; // shares the text: most names need no change at all
    // Only A–Z change, which matches toLower on ASCII text.
    QByteArray out(name.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char c = name[i];
        out[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return out;
}

bool isSeparatorName(QByteArrayView name) {
    // Names that start with a plain letter or digit are the common case and never separators.
    for (const char c : name) {
        // Skips the same ASCII whitespace that trimmed() removes.
        if (c == ' ' || (c >= 0x09 && c <= 0x0D))
            continue;
        // A non-ASCII byte may begin a multi-byte separator such as ★, so only ASCII can decide
        // early.
        if (static_cast<unsigned char>(c) < 0x80 && !isSeparatorChar(QLatin1Char(c)))
            return false;
        break;
    }
    return isSeparatorName(QString::fromUtf8(name));
}

} // namespace koru42
