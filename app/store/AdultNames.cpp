#include "AdultNames.h"

#include "CatalogNames.h"

namespace koru42 {

namespace {

// The name's words after the name rule: letters, digits and "+" (for "18+"); combining marks (the
// dot of a lower-cased "İ") are dropped, everything else separates.
QStringList wordsOf(const QString& name) {
    QStringList words;
    QString word;
    for (QChar ch : normalizeName(name)) {
        if (ch.isMark())
            continue;
        if (ch.isLetterOrNumber() || ch == u'+') {
            word += ch;
        } else if (!word.isEmpty()) {
            words.append(std::exchange(word, {}));
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

} // namespace

const QStringList& adultNameMarks() {
    // In the name rule's form (lower case, folded letters); several words must follow each other.
    static const QStringList marks = {
        QStringLiteral("xxx"),         QStringLiteral("adult"),       QStringLiteral("adults"),
        QStringLiteral("adults only"), QStringLiteral("for adults"),  QStringLiteral("18+"),
        QStringLiteral("+18"),         QStringLiteral("porn"),        QStringLiteral("porno"),
        QStringLiteral("erotic"),      QStringLiteral("erotica"),     QStringLiteral("erotik"),
        QStringLiteral("erwachsene"),  QStringLiteral("erwachsenen"), QStringLiteral("yetiskin"),
        QStringLiteral("yetiskinler"),
    };
    return marks;
}

bool marksAdultContent(const QString& categoryName) {
    const QStringList words = wordsOf(categoryName);
    for (const QString& mark : adultNameMarks()) {
        const QStringList markWords = mark.split(u' ');
        for (qsizetype at = 0; at + markWords.size() <= words.size(); ++at) {
            if (words.mid(at, markWords.size()) == markWords)
                return true;
        }
    }
    return false;
}

} // namespace koru42
